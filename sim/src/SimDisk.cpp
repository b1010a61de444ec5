/*
 * Turns receiver paths into paths in a local folder and describes what is there as directory
 * entries. Callers pass a path through Resolve first and give the local result to List or
 * EntryFor, which do no containment check of their own. List builds its entries through EntryFor.
 */
#include "SimDisk.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

namespace stowmaster::sim {
namespace fs = std::filesystem;

bool SimDisk::Resolve(const std::string& receiverPath, fs::path& local) const {
  if (root_.empty() || receiverPath.empty() || receiverPath[0] != '\\') return false;
  fs::path result = root_;
  size_t start = 1;
  while (start <= receiverPath.size()) {
    size_t end = receiverPath.find('\\', start);
    if (end == std::string::npos) end = receiverPath.size();
    const std::string part = receiverPath.substr(start, end - start);
    start = end + 1;
    // Doubled and trailing backslashes give empty parts, so "\" alone yields the root itself.
    if (part.empty()) continue;
    if (part == "." || part == ".." || part.find('/') != std::string::npos) return false;
    result /= part;
  }
  // A link inside the disk folder must not lead out of it.
  std::error_code error;
  const fs::path root = fs::weakly_canonical(root_, error);
  if (error) return false;
  // weakly_canonical also takes a path whose last parts do not exist yet, as for a new file or
  // folder.
  const fs::path real = fs::weakly_canonical(result, error);
  if (error) return false;
  // Comparing whole components keeps /disk2 from passing as a folder inside /disk.
  const auto [rootEnd, unused] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  if (rootEnd != root.end()) return false;
  // The caller gets the path with its links unresolved, so "\" compares equal to Root().
  local = result;
  return true;
}

usb::DirEntry SimDisk::EntryFor(const fs::path& path, const std::string& name) {
  usb::DirEntry entry;
  entry.name = name;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return entry;
  entry.type = S_ISDIR(info.st_mode) ? usb::kEntryFolder : usb::kEntryFile;
  entry.size = entry.type == usb::kEntryFolder ? 0 : static_cast<uint64_t>(info.st_size);
  usb::SetEntryTime(entry, info.st_mtime);
  return entry;
}

bool SimDisk::List(const fs::path& folder, bool isRoot, std::vector<usb::DirEntry>& entries) const {
  entries.clear();
  std::error_code error;
  if (!fs::is_directory(folder, error)) return false;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  if (error) return false;
  // The directory iterator gives no particular order; sorting makes listings repeatable.
  std::sort(names.begin(), names.end());
  if (!isRoot) {
    usb::DirEntry up = EntryFor(folder, "..");
    // EntryFor leaves the type at its default when stat fails, so it is set here.
    up.type = usb::kEntryFolder;
    entries.push_back(up);
  }
  for (const std::string& name : names) {
    if (name.size() > usb::kEntryNameMax) continue;  // a receiver cannot hold such a name
    entries.push_back(EntryFor(folder / name, name));
  }
  return true;
}

}  // namespace stowmaster::sim
