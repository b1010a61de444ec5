/*
 * Turns receiver paths and patterns into the forms the search works with, purely as text: nothing
 * here asks the receiver whether a path exists. A path is made absolute and cleaned by
 * ToInternalPath first; the two Extract functions then cut it at the same last backslash, so their
 * results joined give the path again.
 */
#include "usb/ReceiverPaths.h"

#include <vector>

namespace {

void ReplaceEvery(std::string& text, const std::string& what, const std::string& with) {
  // One pass can leave a new match behind: "\.\.\" becomes "\.\" and only the second pass gives
  // "\". The loop ends only if the replacement does not itself contain the searched text.
  while (text.find(what) != std::string::npos) {
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
      result.append(text, from, at - from);
      result += with;
      from = at + what.size();
    }
    result.append(text, from, std::string::npos);
    text = std::move(result);
  }
}

}  // namespace

std::string ToInternalPath(const std::string& given, const std::string& currentFolder) {
  std::string path = given;
  if (path.size() >= 2 && path.compare(0, 2, "#:") == 0) path.erase(0, 2);
  if (path.empty()) return path;
  if (path.front() != '\\') {
    if (path.compare(0, 2, ".\\") == 0) path.erase(0, 2);
    path = currentFolder + "\\" + path;
  }
  ReplaceEvery(path, "\\.\\", "\\");
  // The loop below stores a part only when it meets a backslash, so the last part needs one too.
  const bool appended = path.back() != '\\';
  if (appended) path += '\\';
  ReplaceEvery(path, "\\\\", "\\");

  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c != '\\') {
      part += c;
      continue;
    }
    // The first part is the empty text before the root backslash and is never popped, so
    // "\a\..\..\b" gives "\b".
    if (part != "..")
      parts.push_back(part);
    else if (parts.size() > 1)
      parts.pop_back();
    part.clear();
  }
  std::string result;
  for (const std::string& item : parts) result += item + "\\";
  // The added backslash goes again, except when the root alone is left, as for "\a\..".
  if (appended && result.size() > 1) result.pop_back();
  return result;
}

std::string ExtractDirPart(const std::string& path) {
  const std::size_t cut = path.rfind('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string ExtractNamePart(const std::string& path) {
  const std::size_t cut = path.rfind('\\');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string FolderPattern(const std::string& pattern) {
  const std::size_t dot = pattern.rfind('.');
  if (dot == std::string::npos || pattern.find('\\', dot) != std::string::npos) return pattern;
  // An extension with any other character stays: "*.t?" is returned whole.
  for (std::size_t i = dot + 1; i < pattern.size(); ++i)
    if (pattern[i] != '*' && pattern[i] != '?') return pattern;
  return pattern.substr(0, dot);
}
