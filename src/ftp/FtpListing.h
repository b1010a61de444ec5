#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading the output of the FTP command LIST, in the Unix ("ls -l") and DOS styles servers use.

struct TListingEntry {
  std::string Name;
  bool IsFolder = false;
};

// One line of a listing; nothing for lines that name no entry ("total 12", blank, garbled) and
// for names no folder entry can have (empty, holding "/" or a NUL).
std::optional<TListingEntry> ParseListingLine(std::string_view line);

// A whole listing as "D: {name}" and "F: {name}" lines, without folders whose names begin with
// ".", sorted without regard to letter case (then by byte value, so the order is fixed).
std::vector<std::string> ListingLines(std::string_view listing);
