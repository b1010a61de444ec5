/*
 * Exchanges a name with a symbolic link beside it on a thread of its own, from construction to
 * destruction.
 */
#include "LinkSwapper.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

TLinkSwapper::TLinkSwapper(const std::filesystem::path& name,
                           const std::filesystem::path& elsewhere)
    : folder_(open(name.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      name_(name.filename()),
      link_("." + name_ + ".link") {
  if (folder_ < 0 || symlinkat(elsewhere.c_str(), folder_, link_.c_str()) != 0)
    throw std::runtime_error("cannot prepare the swap of " + name.string());
  thread_ = std::thread([this] {
    while (!stop_) swaps_ += Exchange() ? 1 : 0;
  });
}

TLinkSwapper::~TLinkSwapper() {
  stop_ = true;
  thread_.join();
  struct stat info {};
  // After an odd number of swaps the name holds the link, and the original sits under the link's
  // name. Without this last exchange the unlink below would hit the original.
  if (fstatat(folder_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
    Exchange();
  unlinkat(folder_, link_.c_str(), 0);
  close(folder_);
}

bool TLinkSwapper::Exchange() {
  return renameat2(folder_, name_.c_str(), folder_, link_.c_str(), RENAME_EXCHANGE) == 0;
}
