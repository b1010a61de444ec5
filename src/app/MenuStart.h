#pragma once
#include <string>

struct TProgramOptions;

// A start with nothing to do, as from the desktop menu: no package folder and no script given,
// and the program's own folder (a bin folder) holds no script. Its folder is then no package,
// and nothing may be written there.
bool IsMenuStart(const TProgramOptions& options);
// Takes the folder as the package, as --package would.
void UsePackageFolder(const std::string& folder);
// The chosen package is an archive: the run claims and unpacks it as if it were given.
void UsePackageArchive(const std::string& archive);
// A file chosen as the package: a .zip is the package archive, a script names its folder.
void UseChosenPackage(const std::string& file);
