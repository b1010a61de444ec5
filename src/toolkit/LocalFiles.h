#pragma once
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The local file system as the run sees it. Paths arrive as package authors write them on
// case-insensitive systems: "\" is a separator, and a name that does not exist exactly is found
// whatever its letter case. A drive-letter path (C:\...) names no local file here.
//
// Every routine takes such a path, relative to the working folder unless it begins with "/".
// None of them raises.

// The path to hand to the system, or nothing when the text names no local file.
std::optional<std::string> NativeLocalPath(const std::string& path);

// A file (not a folder) exists there.
bool LocalFileExists(const std::string& path);
bool LocalFolderExists(const std::string& path);
// One level: the parent must exist.
bool MakeLocalFolder(const std::string& path);
// Only an empty folder is removed.
bool RemoveLocalFolder(const std::string& path);
// Only a file is deleted, never a folder.
bool DeleteLocalFile(const std::string& path);

// Copies a file through TReplacingFile, so a failed copy leaves the target as it was. With
// keepExisting, an existing target stays and the answer is false.
bool CopyLocalFile(const std::string& source, const std::string& target, bool keepExisting);

// The plain files of a folder whose names match a pattern with "*" and "?" (letter case
// ignored, "*.*" matches every name), sorted by name, at most limit of them. Folders and hidden
// files are skipped, and so are names holding "\", which the run's paths could not name.
std::vector<std::string> FindLocalFiles(const std::string& folder, const std::string& pattern,
                                        std::size_t limit);

// The position of a local path's last separator, "\" or "/"; npos when it has none.
std::size_t LastLocalSeparator(const std::string& path);

// Test seam: the call that writes copied data. A writer that fails (as a full disk does) must
// set errno and return -1.
using TLocalWriter = std::function<ssize_t(int fd, const void* data, std::size_t size)>;
void SetLocalWriter(TLocalWriter writer);
void ResetLocalWriter();
