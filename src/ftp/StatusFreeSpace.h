#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The receiver's free space in bytes from the lines of a STAT reply: the first line that, with
// leading blanks removed and runs of blanks taken as one, begins "HDD Free {n} kiB", n being 1
// to 10 digits of at most 4294967295. Nothing when no line says so.
std::optional<std::uint64_t> FreeSpaceInStatus(const std::vector<std::string>& lines);
