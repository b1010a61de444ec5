#pragma once
// The lock the field's USB tools on Linux share so that two programs never drive the receiver at
// once: an exclusive flock on /tmp/puppy, the file holding the holder's process id. It is taken
// before the receiver is opened and held across the receiver's restarts, until the program lets
// go of the receiver.
#include <string>

namespace stowmaster::usb {

class SharedLock {
 public:
  enum class State {
    kNotTaken,  // not asked for yet, or let go
    kHeld,
    kBypassed,  // the path is no plain file: the receiver is used without the lock
  };

  // An empty path: DefaultPath(), looked up at each Take that finds the lock not taken.
  explicit SharedLock(std::string path = {});
  ~SharedLock();
  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;

  // False when another program holds the lock. True when it is held now, or when it cannot be
  // used at all (no plain file at the path, or no way to open it): the receiver is then used
  // without it, as the field's tools do.
  bool Take();
  void Release();
  State Current() const { return state_; }
  const std::string& Path() const { return path_; }

  // "/tmp/puppy"; a library built with the test hooks takes STOWMASTER_USB_LOCK when it is set.
  static std::string DefaultPath();

 private:
  std::string fixedPath_;
  std::string path_;
  int fd_ = -1;
  State state_ = State::kNotTaken;
};

}  // namespace stowmaster::usb
