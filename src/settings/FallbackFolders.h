#pragma once
#include <string>

// Where the program's own files for a package go when the package folder cannot take them (a
// CD, a mounted archive, a folder of another user): folders of the user's own, one per package,
// named by the package folder's name and a short hash of its real path, so that two packages
// of one name never share them.

// "{name}-{hash}" for the package folder.
std::string PackageKey(const std::string& packageFolder);
// ${XDG_STATE_HOME:-~/.local/state}/stowmaster/packages/KEY/, for the log and the temporary
// file. Made (private to the user) when it does not exist; "" when it cannot be made, as when a
// link stands where one of Stowmaster's folders belongs.
std::string FallbackStateFolder(const std::string& packageFolder);
// ${XDG_CONFIG_HOME:-~/.config}/stowmaster/packages/KEY/Stowmaster.ini; its folder is not made.
std::string FallbackSettingsPath(const std::string& packageFolder);
// Makes the folder of FallbackSettingsPath; false when it cannot be made.
bool MakeFallbackSettingsFolder(const std::string& packageFolder);
// The base folder ($XDG_STATE_HOME or $XDG_CONFIG_HOME, or their defaults) when the path lies in
// Stowmaster's own folders below it; "". Files there are written beneath the base with no link
// followed.
std::string FallbackBaseOf(const std::string& path);
// Whether new files can be made in the folder ("" is the working folder).
bool FolderTakesFiles(const std::string& folder);
