/*
 * Matches a name against a pattern by splitting both at the last dot and comparing the base and
 * extension parts separately; both must match. Within a part, a single pass walks the pattern and
 * moves a position in the text, without ever trying a second place for a star.
 */
#include "util/Wildcard.h"

namespace {

// One part of a name (base or extension) against the same part of a pattern.
bool MatchPart(const std::string& text, const std::string& pattern) {
  std::size_t i = 0;  // position in the pattern
  std::size_t j = 0;  // position in the text
  while (i < pattern.size()) {
    const char p = pattern[i];
    if (p == '*') {
      while (i + 1 < pattern.size() && pattern[i + 1] == '*') ++i;  // "**" is one star
      if (i + 1 == pattern.size()) return true;
      const std::size_t runEnd = pattern.find('*', i + 1);
      const std::string run =
          pattern.substr(i + 1, runEnd == std::string::npos ? std::string::npos : runEnd - (i + 1));
      // The search starts at 0 rather than at j, so the position can move back: "ab*b" matches
      // "ab", the same "b" serving twice.
      const std::size_t at = text.find(run);
      if (at == std::string::npos) return false;
      j = at;
      ++i;
    } else if (p == '?') {
      ++i;
      // May step past the end of the text, which is how "a?" matches "a"; the tests on j therefore
      // use >=.
      ++j;
    } else {
      if (j >= text.size() || text[j] != p) return false;
      ++i;
      ++j;
    }
  }
  // Text left over after the pattern is used up means no match.
  return j >= text.size();
}

void SplitAtLastDot(const std::string& text, std::string& base, std::string& ext,
                    const std::string& extWithoutDot) {
  const std::size_t dot = text.rfind('.');
  if (dot == std::string::npos) {
    base = text;
    ext = extWithoutDot;
  } else {
    base = text.substr(0, dot);
    ext = text.substr(dot + 1);
  }
}

}  // namespace

bool MatchWildcard(const std::string& name, const std::string& pattern) {
  std::string patBase, patExt, nameBase, nameExt;
  // The defaults differ on purpose: "read*" accepts any extension, while a name without a dot has
  // an empty one.
  SplitAtLastDot(pattern, patBase, patExt, "*");
  SplitAtLastDot(name, nameBase, nameExt, "");
  return MatchPart(nameBase, patBase) && MatchPart(nameExt, patExt);
}
