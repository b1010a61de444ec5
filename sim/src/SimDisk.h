#pragma once
// The simulated receiver's disk: a local folder, reached only through receiver paths that stay
// inside it.
#include <filesystem>
#include <string>
#include <vector>

#include "DirEntry.h"

namespace stowmaster::sim {

class SimDisk {
 public:
  SimDisk() = default;
  explicit SimDisk(std::filesystem::path root) : root_(std::move(root)) {}

  bool IsSet() const { return !root_.empty(); }
  const std::filesystem::path& Root() const { return root_; }

  // Maps a receiver path ("\", "\ProgramFiles\Auto Start\x.tap") into the folder. False for a path
  // that does not start at "\", has "." or ".." components or a "/" in a name, or would leave the
  // folder through a link.
  bool Resolve(const std::string& receiverPath, std::filesystem::path& local) const;

  // A folder's entries: ".." first below the root, then its files and folders by name.
  bool List(const std::filesystem::path& folder, bool isRoot,
            std::vector<usb::DirEntry>& entries) const;

  static usb::DirEntry EntryFor(const std::filesystem::path& path, const std::string& name);

 private:
  std::filesystem::path root_;
};

}  // namespace stowmaster::sim
