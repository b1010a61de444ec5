/*
 * Looks through the system's USB list for the receiver and tries to open its device node, to tell
 * missing permission from other failures.
 */
#include "usb/DeviceAccess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// A missing or unreadable file gives an empty word, so entries without an ID simply do not match.
std::string FirstWord(const fs::path& file) {
  std::ifstream in(file);
  std::string word;
  in >> word;
  return word;
}

int OpenErrorOf(const std::string& node) {
  const int fd = open(node.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

std::string NodeOf(const TUsbDeviceTree& tree, const fs::path& device) {
  const int bus = std::atoi(FirstWord(device / "busnum").c_str());
  const int number = std::atoi(FirstWord(device / "devnum").c_str());
  // An unreadable number becomes 0, and the empty result makes the caller skip the device.
  if (bus <= 0 || number <= 0) return {};
  char name[32];
  // Bus 1 and device 7 give "001/007".
  std::snprintf(name, sizeof name, "%03d/%03d", bus, number);
  return (fs::path(tree.DevRoot) / name).string();
}

}  // namespace

bool ReceiverAccessDenied(const TUsbDeviceTree& tree) {
  std::error_code error;
  for (fs::directory_iterator it(tree.SysfsRoot, error), end; !error && it != end;
       it.increment(error)) {
    const fs::path device = it->path();
    if (FirstWord(device / "idVendor") != "11db" || FirstWord(device / "idProduct") != "1000")
      continue;
    const std::string node = NodeOf(tree, device);
    if (node.empty()) continue;
    const int failure = tree.OpenError ? tree.OpenError(node) : OpenErrorOf(node);
    // Other errors, such as a node that has vanished, do not count as denied, and the search goes
    // on.
    if (failure == EACCES || failure == EPERM) return true;
  }
  return false;
}
