/*
 * Searches a reply line by line: each line is reduced to single spacing without its reply code,
 * then matched against a fixed wording, and the first that fits ends the search with its KiB
 * turned into bytes.
 */
#include "ftp/StatusFreeSpace.h"

#include <cctype>

namespace {

constexpr std::uint64_t kMaxKib = 4294967295u;
constexpr std::size_t kMaxDigits = 10;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Leading blanks removed, each run of blanks one space; a reply code that begins a line of a
// multi-line reply ("211-") goes too.
std::string Collapsed(const std::string& line) {
  std::string text;
  for (char c : line) {
    if (!IsBlank(c))
      text += c;
    else if (!text.empty() && text.back() != ' ')
      text += ' ';
  }
  // The rest is collapsed again because a blank after the code would now lead it: "211-  HDD Free
  // 5 kiB" ends as "HDD Free 5 kiB".
  if (text.size() >= 4 && text.compare(0, 3, "211") == 0 && (text[3] == '-' || text[3] == ' '))
    return Collapsed(text.substr(4));
  return text;
}

std::optional<std::uint64_t> FreeKibIn(const std::string& line) {
  const std::string text = Collapsed(line);
  const std::string head = "HDD Free ";
  if (text.compare(0, head.size(), head) != 0) return std::nullopt;
  std::size_t at = head.size();
  std::uint64_t kib = 0;
  std::size_t digits = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at, ++digits) {
    // An eleventh digit, leading zeros included, rejects the line before it is added, so kib
    // cannot wrap.
    if (digits == kMaxDigits) return std::nullopt;
    kib = kib * 10 + static_cast<std::uint64_t>(text[at] - '0');
  }
  // With nothing after the digits, at equals the text's size, which compare accepts and finds
  // unequal; text following "kiB" is ignored.
  if (digits == 0 || kib > kMaxKib || text.compare(at, 4, " kiB") != 0) return std::nullopt;
  return kib;
}

}  // namespace

std::optional<std::uint64_t> FreeSpaceInStatus(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (const auto kib = FreeKibIn(line)) return *kib * 1024;
  return std::nullopt;
}
