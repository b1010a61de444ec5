/*
 * Builds the ordered folder list for the USB library search, putting the package folder and the
 * executable's folder ahead of the install's folders.
 */
#include "usb/UsbLink.h"

#include <unistd.h>

#include <climits>
#include <filesystem>

#include "usb/UsbLibrary.h"

namespace {

std::string ExecutableFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  return std::filesystem::path(std::string(path, static_cast<std::size_t>(length)))
      .parent_path()
      .string();
}

}  // namespace

std::vector<std::string> UsbLibraryFolders(const std::string& packageFolder) {
  // Either entry may be empty; TUsbLibrary::Load skips empty folders.
  std::vector<std::string> folders{packageFolder, ExecutableFolder()};
  for (std::string& folder : InstalledUsbLibraryFolders()) folders.push_back(std::move(folder));
  return folders;
}
