#pragma once
#include <dirent.h>

#include <optional>
#include <string>

// Packages are authored on systems that ignore letter case in file names; these routines find a
// file the way such a system would, comparing ASCII letters only (other bytes must match).

char LowerAscii(char c);
bool SameIgnoringCase(const std::string& a, const std::string& b);
// The entry of the open folder whose name equals the given one without regard to letter case;
// the first in byte order when several do, so the choice does not depend on the folder's order.
// Closes the folder.
std::optional<std::string> TakeEntryIgnoringCase(DIR* folder, const std::string& name);
