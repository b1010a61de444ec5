#include "ftp/FtpListing.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "util/TextRoutines.h"

namespace {

// The text is a view into the line, which must outlive the token.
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

// Stops at maxTokens and leaves the rest of the line unsplit.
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
  // Only the type letter and the length are tested, not the nine permission characters.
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
    // "10:15AM" becomes "10:15": the colon is at 2 and 5 - 2 - 1 leaves the two minute digits.
    // Only the shape is tested, so "99:99" passes as well.
    if (tail == "am" || tail == "pm") text.remove_suffix(2);
  }
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 2) return false;
  return AllDigits(text.substr(0, colon)) && text.size() - colon - 1 == 2 &&
         AllDigits(text.substr(colon + 1));
}

// "2020-01-31" (ls --time-style=long-iso) or DOS "01-31-20" / "01-31-2020".
bool IsDashedDate(std::string_view text) {
  // The bounds are the lengths of "01-31-20" and "2020-01-31". Digits and two inner dashes are
  // enough; month and day are not checked for range.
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
  // Exactly one blank is skipped, so any further blanks belong to the name.
  std::string_view name = line.substr(afterDate + 1);
  if (type == 'l') {
    // "cur -> v2" gives "cur". A link is listed as a file, even if it leads to a folder.
    const std::size_t arrow = name.find(" -> ");
    if (arrow != std::string_view::npos) name = name.substr(0, arrow);
  }
  return Entry(name, type == 'd' || type == 'D');
}

// Looks for a number followed by a date. In "-rw-r--r-- 1 u g 1234 Jan 31 12:00 a.tap" the link
// count 1 is a number too, but "u" starts no date, so the search goes on to k = 5, where 1234
// stands before "Jan 31 12:00". The name then starts after token 7.
std::optional<TListingEntry> ParseUnixLine(std::string_view line) {
  const std::vector<TToken> tokens = Tokens(line, 12);
  if (tokens.empty() || !IsUnixMode(tokens[0].Text)) return std::nullopt;
  const char type = tokens[0].Text[0];
  // The date follows the size, whatever owner and group fields there are or are not.
  for (std::size_t k = 2; k + 1 < tokens.size(); ++k) {
    if (!AllDigits(tokens[k - 1].Text)) continue;
    std::optional<TListingEntry> entry;
    // The third part of the date is a time or, as in "Jan 31 2020", a year of four digits.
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
    // The first date decides, even when its name was refused; otherwise a date inside the file
    // name could be taken for the real one.
    return entry;
  }
  return std::nullopt;
}

// "01-31-20  10:15AM       <DIR>          Name" or "...          1234 Name".
std::optional<TListingEntry> ParseDosLine(std::string_view line) {
  // Three tokens are enough, as everything after the third is the name, blanks included.
  const std::vector<TToken> tokens = Tokens(line, 3);
  if (tokens.size() < 3 || !IsDashedDate(tokens[0].Text) || !IsClockTime(tokens[1].Text, true))
    return std::nullopt;
  const bool isFolder = AsciiLower(std::string(tokens[2].Text)) == "<dir>";
  if (!isFolder && !AllDigits(tokens[2].Text)) return std::nullopt;
  // The name column is padded, so all blanks before the name are skipped, unlike in a Unix line.
  std::size_t start = tokens[2].End;
  while (start < line.size() && IsSpace(line[start])) ++start;
  auto entry = Entry(line.substr(start), isFolder);
  if (entry && !isFolder) entry->Size = SizeIn(tokens[2].Text);
  return entry;
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Without regard to letter case, then by byte value; compared in place, since a listing of a few
// hundred thousand names is sorted with millions of comparisons.
bool ListingOrder(const std::string& a, const std::string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const char la = LowerAscii(a[i]), lb = LowerAscii(b[i]);
    if (la != lb) return static_cast<unsigned char>(la) < static_cast<unsigned char>(lb);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

}  // namespace

std::optional<TListingEntry> ParseListingLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  // No line fits both styles: a Unix mode begins with a letter or "-", a DOS date with a digit.
  if (auto entry = ParseUnixLine(line)) return entry;
  return ParseDosLine(line);
}

void TFileSizes::Add(std::string_view name, std::optional<std::uint64_t> size) {
  // A listing is far shorter than 4 GiB; a size no file has marks a file listed without one.
  index_.push_back({size.value_or(UINT64_MAX), static_cast<std::uint32_t>(names_.size()),
                    static_cast<std::uint32_t>(name.size())});
  names_.append(name);
}

std::string_view TFileSizes::NameOf(const TEntry& entry) const {
  return std::string_view(names_).substr(entry.Offset, entry.Length);
}

void TFileSizes::Seal() {
  std::sort(index_.begin(), index_.end(),
            [this](const TEntry& a, const TEntry& b) { return NameOf(a) < NameOf(b); });
  std::size_t kept = 0;
  for (std::size_t at = 0; at < index_.size();) {
    std::size_t next = at + 1;
    while (next < index_.size() && NameOf(index_[next]) == NameOf(index_[at])) ++next;
    if (next == at + 1 && index_[at].Size != UINT64_MAX) index_[kept++] = index_[at];
    at = next;
  }
  index_.resize(kept);
  index_.shrink_to_fit();
  names_.shrink_to_fit();
}

std::optional<std::uint64_t> TFileSizes::Of(std::string_view name) const {
  const auto found = std::lower_bound(
      index_.begin(), index_.end(), name,
      [this](const TEntry& entry, std::string_view wanted) { return NameOf(entry) < wanted; });
  if (found == index_.end() || NameOf(*found) != name) return std::nullopt;
  return found->Size;
}

void TListingReader::Feed(std::string_view bytes) {
  for (std::size_t end; (end = bytes.find('\n')) != std::string_view::npos;) {
    if (partial_.empty()) {
      Line(bytes.substr(0, end));
    } else {
      partial_.append(bytes.substr(0, end));
      Line(partial_);
      partial_.clear();
    }
    bytes.remove_prefix(end + 1);
  }
  partial_.append(bytes);
}

void TListingReader::Finish() {
  if (!partial_.empty()) Line(partial_);
  partial_ = std::string();
  std::sort(lines_.begin(), lines_.end(), ListingOrder);
  lines_.shrink_to_fit();
  sizes_.Seal();
}

void TListingReader::Line(std::string_view line) {
  const auto entry = ParseListingLine(line);
  if (!entry) return;
  if (!entry->IsFolder) sizes_.Add(entry->Name, entry->Size);
  if (entry->IsFolder && entry->Name.front() == '.') return;
  lines_.push_back((entry->IsFolder ? "D: " : "F: ") + entry->Name);
}

std::vector<std::string> TListingReader::TakeLines() {
  return std::move(lines_);
}

TFileSizes TListingReader::TakeSizes() {
  return std::move(sizes_);
}

std::vector<std::string> ListingLines(std::string_view listing) {
  TListingReader reader;
  reader.Feed(listing);
  reader.Finish();
  return reader.TakeLines();
}

std::map<std::string, std::uint64_t> ListedFileSizes(std::string_view listing) {
  TListingReader reader;
  reader.Feed(listing);
  reader.Finish();
  std::map<std::string, std::uint64_t> sizes;
  reader.TakeSizes().ForEach(
      [&sizes](std::string_view name, std::uint64_t size) { sizes.emplace(name, size); });
  return sizes;
}
