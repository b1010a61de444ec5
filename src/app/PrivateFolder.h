#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Folders of this process alone for an unpacked package archive:
// "stowmaster-package-{pid}-XXXXXX", mode 0700, under $XDG_RUNTIME_DIR (memory, gone at
// logout) when the package fits there, else under the temporary folder.

// The folders that may hold them, in the order they are tried.
std::vector<std::string> PrivateFolderParents();

// Makes a folder with room for `bytes` in `files` files. "" with the reason in problem when no
// parent has the room or none takes a folder.
std::string MakePrivateFolder(std::uint64_t bytes, std::size_t files, std::string& problem);

// Removes the folder and everything in it, never following a link out of it.
void RemovePrivateFolder(const std::string& folder);

// Removes the private folders that processes which no longer run left behind (a crash, a
// power cut, a kill); those of running processes stay.
void RemoveLeftoverPrivateFolders();
