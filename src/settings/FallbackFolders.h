#pragma once
#include <string>

// Where the program's own files for a package go when the package folder cannot take them (a
// CD, a mounted archive, a folder of another user): folders of the user's own, one per package,
// named by the package folder's name and a short hash of its real path, so that two packages
// of one name never share them.

// A package given as an archive runs from a private folder that goes with the run: its own
// files belong to the archive. From this call on, the folder's key is the archive's, and the
// folder takes none of the package's own files.
void SetPackageArchive(const std::string& unpackedFolder, const std::string& archivePath);
// The package folder is an unpacked archive.
bool IsUnpackedArchive(const std::string& packageFolder);
// Whether the program's own files for the package (log, temporary file, settings) can go into
// the package folder itself.
bool PackageFolderTakesOwnFiles(const std::string& packageFolder);

// "{name}-{hash}" for the package folder (for an unpacked archive, of the archive).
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
