// The field's shared lock over a whole install, through the real binding, library and transport
// against the fake receiver: a second process that holds it parks the run with the busy line
// until it lets go; a link planted at its path is not followed; the lock is let go when the
// link closes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FakeUsbTestSupport.h"
#include "receiver/UsbComponentOps.h"
#include "toolkit/EventLoop.h"
#include "ui/MainForm.h"
#include "usb/EventHandler.h"
#include "usb/UsbRunState.h"

namespace fs = std::filesystem;

namespace {

const char* const kParked =
    "Unable to find Toppy - check Toppy is on, USB cable connected, and ALTAIR has been closed";

// Another program that holds the lock: a child process, which lets go when told.
class TOtherHolder {
 public:
  explicit TOtherHolder(const fs::path& path) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls in the child of a threaded process. The child keeps no
      // write end of the pipe it waits on, so that the parent's close ends the wait.
      close(ready[0]);
      close(release_[1]);
      const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      const char held = (fd >= 0 && flock(fd, LOCK_EX) == 0) ? 1 : 0;
      (void)!write(ready[1], &held, 1);
      char ignored;
      (void)!read(release_[0], &ignored, 1);
      _exit(0);
    }
    close(ready[1]);
    close(release_[0]);
    char held = 0;
    holds_ = read(ready[0], &held, 1) == 1 && held == 1;
    close(ready[0]);
  }
  ~TOtherHolder() { LetGo(); }
  bool Holds() const { return holds_; }
  void LetGo() {
    if (pid_ <= 0) return;
    close(release_[1]);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
  bool holds_ = false;
};

bool LockFree(const fs::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

class SharedLockInstallTest : public TFakeUsbTest {
 protected:
  void SetUp() override {
    TFakeUsbTest::SetUp();
    PackageFile("Source/A.tap", content);
  }
  const std::string content = Pattern(5000, 7);
  const char* const script = "CopyFile: A.tap to \\ProgramFiles\\\r\n";
};

TEST_F(SharedLockInstallTest, ALockHeldByAnotherProcessParksTheRunUntilItIsLetGo) {
  TOtherHolder other(lockPath);
  ASSERT_TRUE(other.Holds());
  ASSERT_TRUE(fake.Plug());
  Run(script);
  const auto log = Log();
  const auto parked = std::find(log.begin(), log.end(), kParked);
  ASSERT_NE(parked, log.end());
  EXPECT_NE(std::find(log.begin(), parked, kUsbBusyText), parked);
  EXPECT_TRUE(UsbRun.WaitingForReceiver);
  EXPECT_EQ(fake.Count(0x0100), 0) << "the receiver was not spoken to";
  EXPECT_FALSE(fs::exists(OnDisk("ProgramFiles/A.tap")));

  other.LetGo();
  WaitUntil([] { return !UsbRun.WaitingForReceiver && MainForm->CloseButton->Visible(); });
  EXPECT_TRUE(Holds(OnDisk("ProgramFiles/A.tap"), content));
  EXPECT_EQ(Outcome(), "All done");
  EXPECT_EQ(Read(lockPath), std::to_string(getpid()) + "\n");
  EXPECT_TRUE(LockFree(lockPath)) << "let go when the link closed";
}

// A receiver without "\ProgramFiles" parks the run with the receiver open: the lock is ours
// until the link is released.
TEST_F(SharedLockInstallTest, TheLockIsHeldWhileTheLinkLivesAndLetGoWhenItIsReleased) {
  fs::remove_all(OnDisk("ProgramFiles"));
  ASSERT_TRUE(fake.Plug());
  Run(script);
  ASSERT_TRUE(Logged(kParked));
  ASSERT_TRUE(UsbRun.WaitingForReceiver);
  EXPECT_FALSE(LockFree(lockPath));
  EXPECT_EQ(Read(lockPath), std::to_string(getpid()) + "\n");
  ReleaseUsbComponent();
  EXPECT_TRUE(LockFree(lockPath));
}

TEST_F(SharedLockInstallTest, ALinkAtTheLockPathIsNotFollowed) {
  const fs::path target = lockPath.parent_path() / "precious";
  std::ofstream(target) << "keep me";
  fs::create_symlink(target, lockPath);
  ASSERT_TRUE(fake.Plug());
  Run(script);
  EXPECT_TRUE(Logged("\"" + lockPath.string() +
                     "\" is not a plain file - the Toppy is used without the shared lock"));
  EXPECT_TRUE(Holds(OnDisk("ProgramFiles/A.tap"), content));
  EXPECT_EQ(Read(target), "keep me");
  EXPECT_TRUE(fs::is_symlink(lockPath));
  EXPECT_EQ(Outcome(), "All done");
}

}  // namespace
