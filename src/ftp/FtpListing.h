#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading the output of the FTP command LIST, in the Unix ("ls -l") and DOS styles servers use.

struct TListingEntry {
  std::string Name;
  bool IsFolder = false;
  // For a plain file whose line gives its size; a link's line gives the link's own size.
  std::optional<std::uint64_t> Size;
};

// One line of a listing; nothing for lines that name no entry ("total 12", blank, garbled) and
// for names no folder entry can have or no command can carry (empty, holding "/", a NUL, a
// carriage return or a line feed). The name is kept byte for byte; only messages and the log
// show its control bytes as tokens.
std::optional<TListingEntry> ParseListingLine(std::string_view line);

// A whole listing as "D: {name}" and "F: {name}" lines, without folders whose names begin with
// ".", sorted without regard to letter case (then by byte value, so the order is fixed).
std::vector<std::string> ListingLines(std::string_view listing);

// The size of each file of a whole listing whose line gives one, by the name of its listing
// line; a name listed more than once has no size here, since it is not known which is meant.
std::map<std::string, std::uint64_t> ListedFileSizes(std::string_view listing);
