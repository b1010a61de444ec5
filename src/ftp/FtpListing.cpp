#include "ftp/FtpListing.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

#include "util/TextRoutines.h"

namespace {

struct TToken {
  std::string_view Text;
  std::size_t End = 0;  // position just after the token in the line
};

bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::vector<TToken> Tokens(std::string_view line, std::size_t maxTokens) {
  std::vector<TToken> tokens;
  std::size_t i = 0;
  while (tokens.size() < maxTokens) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    if (i >= line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    tokens.push_back({line.substr(start, i - start), i});
  }
  return tokens;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// "d" followed by nine permission characters, possibly with an ACL mark after them.
bool IsUnixMode(std::string_view text) {
  static constexpr std::string_view kTypes = "-dlbcpsDn";
  return text.size() >= 10 && kTypes.find(text[0]) != std::string_view::npos;
}

bool IsMonth(std::string_view text) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  if (text.size() != 3) return false;
  const std::string lower = AsciiLower(std::string(text));
  return std::find(kMonths.begin(), kMonths.end(), lower) != kMonths.end();
}

// "12:00" or "9:05"; with amOrPm, also "10:15AM".
bool IsClockTime(std::string_view text, bool amOrPm) {
  if (amOrPm && text.size() > 2) {
    const std::string tail = AsciiLower(std::string(text.substr(text.size() - 2)));
    if (tail == "am" || tail == "pm") text.remove_suffix(2);
  }
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 2) return false;
  return AllDigits(text.substr(0, colon)) && text.size() - colon - 1 == 2 &&
         AllDigits(text.substr(colon + 1));
}

// "2020-01-31" (ls --time-style=long-iso) or DOS "01-31-20" / "01-31-2020".
bool IsDashedDate(std::string_view text) {
  if (text.size() < 8 || text.size() > 10) return false;
  int dashes = 0;
  for (char c : text) {
    if (c == '-')
      ++dashes;
    else if (!IsDigit(c))
      return false;
  }
  return dashes == 2 && text.front() != '-' && text.back() != '-';
}

std::optional<TListingEntry> Entry(std::string_view name, bool isFolder) {
  // A name is kept byte for byte, as later commands must name the entry; one that would end or
  // split a command line is no name the program can use.
  if (name.empty() || name.find_first_of(std::string_view("/\0\r\n", 4)) != std::string_view::npos)
    return std::nullopt;
  return TListingEntry{std::string(name), isFolder, std::nullopt};
}

// Digits too many for 64 bits give no size rather than a wrong one.
std::optional<std::uint64_t> SizeIn(std::string_view digits) {
  std::uint64_t size = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return size;
}

// The name starts after one blank following the date; a link's target is not part of it.
std::optional<TListingEntry> UnixEntry(std::string_view line, std::size_t afterDate, char type) {
  if (afterDate >= line.size()) return std::nullopt;
  std::string_view name = line.substr(afterDate + 1);
  if (type == 'l') {
    const std::size_t arrow = name.find(" -> ");
    if (arrow != std::string_view::npos) name = name.substr(0, arrow);
  }
  return Entry(name, type == 'd' || type == 'D');
}

std::optional<TListingEntry> ParseUnixLine(std::string_view line) {
  const std::vector<TToken> tokens = Tokens(line, 12);
  if (tokens.empty() || !IsUnixMode(tokens[0].Text)) return std::nullopt;
  const char type = tokens[0].Text[0];
  // The date follows the size, whatever owner and group fields there are or are not.
  for (std::size_t k = 2; k + 1 < tokens.size(); ++k) {
    if (!AllDigits(tokens[k - 1].Text)) continue;
    std::optional<TListingEntry> entry;
    if (IsMonth(tokens[k].Text) && k + 2 < tokens.size() && AllDigits(tokens[k + 1].Text) &&
        tokens[k + 1].Text.size() <= 2 &&
        (IsClockTime(tokens[k + 2].Text, false) ||
         (AllDigits(tokens[k + 2].Text) && tokens[k + 2].Text.size() == 4)))
      entry = UnixEntry(line, tokens[k + 2].End, type);
    else if (IsDashedDate(tokens[k].Text) && IsClockTime(tokens[k + 1].Text, false))
      entry = UnixEntry(line, tokens[k + 1].End, type);
    else
      continue;
    if (entry && type == '-') entry->Size = SizeIn(tokens[k - 1].Text);
    return entry;
  }
  return std::nullopt;
}

// "01-31-20  10:15AM       <DIR>          Name" or "...          1234 Name".
std::optional<TListingEntry> ParseDosLine(std::string_view line) {
  const std::vector<TToken> tokens = Tokens(line, 3);
  if (tokens.size() < 3 || !IsDashedDate(tokens[0].Text) || !IsClockTime(tokens[1].Text, true))
    return std::nullopt;
  const bool isFolder = AsciiLower(std::string(tokens[2].Text)) == "<dir>";
  if (!isFolder && !AllDigits(tokens[2].Text)) return std::nullopt;
  std::size_t start = tokens[2].End;
  while (start < line.size() && IsSpace(line[start])) ++start;
  auto entry = Entry(line.substr(start), isFolder);
  if (entry && !isFolder) entry->Size = SizeIn(tokens[2].Text);
  return entry;
}

bool ListingOrder(const std::string& a, const std::string& b) {
  const std::string la = AsciiLower(a), lb = AsciiLower(b);
  return la != lb ? la < lb : a < b;
}

}  // namespace

std::optional<TListingEntry> ParseListingLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (auto entry = ParseUnixLine(line)) return entry;
  return ParseDosLine(line);
}

namespace {

template <class TVisit>
void ForEachEntry(std::string_view listing, TVisit&& visit) {
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find('\n', start);
    if (end == std::string_view::npos) end = listing.size();
    const auto entry = ParseListingLine(listing.substr(start, end - start));
    start = end + 1;
    if (entry) visit(*entry);
  }
}

}  // namespace

std::vector<std::string> ListingLines(std::string_view listing) {
  std::vector<std::string> lines;
  ForEachEntry(listing, [&lines](const TListingEntry& entry) {
    if (entry.IsFolder && entry.Name.front() == '.') return;
    lines.push_back((entry.IsFolder ? "D: " : "F: ") + entry.Name);
  });
  std::sort(lines.begin(), lines.end(), ListingOrder);
  return lines;
}

std::map<std::string, std::uint64_t> ListedFileSizes(std::string_view listing) {
  std::map<std::string, std::uint64_t> sizes;
  std::set<std::string> listedFiles;
  ForEachEntry(listing, [&](const TListingEntry& entry) {
    if (entry.IsFolder) return;
    if (!listedFiles.insert(entry.Name).second) {
      sizes.erase(entry.Name);
      return;
    }
    if (entry.Size) sizes[entry.Name] = *entry.Size;
  });
  return sizes;
}
