// The field's shared lock on real files: taken on a plain file (which then holds the process id),
// refused while another open of it holds it, never taken through a link or on a folder or FIFO,
// and taken without writing on a file this user may only read.
#include "SharedLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ScratchFolder.h"

namespace fs = std::filesystem;
using stowmaster::usb::SharedLock;

namespace {

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// True when another open file description can take the lock now.
bool Free(const fs::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

class SharedLockTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  fs::path path = folder.Path() / "puppy";
};

TEST_F(SharedLockTest, APlainFileIsLockedAndHoldsTheProcessIdUntilReleased) {
  folder.Write("puppy", "12345678 an older holder's much longer text\n");
  SharedLock lock(path.string());
  ASSERT_TRUE(lock.Take());
  EXPECT_EQ(lock.Current(), SharedLock::State::kHeld);
  EXPECT_EQ(Read(path), std::to_string(getpid()) + "\n");
  EXPECT_FALSE(Free(path));
  EXPECT_TRUE(lock.Take()) << "taken once, it stays held";
  lock.Release();
  EXPECT_TRUE(Free(path));
  EXPECT_TRUE(fs::exists(path)) << "the file stays for the next holder";
}

TEST_F(SharedLockTest, AMissingFileIsMadeAndLocked) {
  SharedLock lock(path.string());
  ASSERT_TRUE(lock.Take());
  EXPECT_EQ(lock.Current(), SharedLock::State::kHeld);
  EXPECT_TRUE(fs::is_regular_file(path));
}

TEST_F(SharedLockTest, ALockHeldElsewhereRefusesUntilItIsLetGo) {
  folder.Write("puppy", "");
  const int other = open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  SharedLock lock(path.string());
  EXPECT_FALSE(lock.Take());
  EXPECT_EQ(lock.Current(), SharedLock::State::kNotTaken);
  EXPECT_EQ(Read(path), "") << "the holder's file is not written";
  close(other);
  EXPECT_TRUE(lock.Take());
  EXPECT_EQ(lock.Current(), SharedLock::State::kHeld);
}

// What stands at the lock's path instead of a plain file; each is left as it was, and what a
// link points to is neither made nor written.
struct NotPlainCase {
  const char* what;
  std::function<void(const ScratchFolder&, const fs::path&)> make;
  std::function<void(const ScratchFolder&, const fs::path&)> check;
};

TEST_F(SharedLockTest, WhatIsNoPlainFileIsUsedWithoutTheLock) {
  const NotPlainCase cases[] = {
      {"a link to a file",
       [](const ScratchFolder& f, const fs::path& p) {
         f.Write("target", "precious");
         fs::create_symlink(f.Path() / "target", p);
       },
       [](const ScratchFolder& f, const fs::path&) {
         EXPECT_EQ(Read(f.Path() / "target"), "precious");
         EXPECT_TRUE(Free(f.Path() / "target"));
       }},
      {"a link to nothing",
       [](const ScratchFolder& f, const fs::path& p) {
         fs::create_symlink(f.Path() / "nothing", p);
       },
       [](const ScratchFolder& f, const fs::path&) {
         EXPECT_FALSE(fs::exists(f.Path() / "nothing"));
       }},
      {"a folder", [](const ScratchFolder&, const fs::path& p) { fs::create_directory(p); },
       [](const ScratchFolder&, const fs::path& p) { EXPECT_TRUE(fs::is_empty(p)); }},
      {"a FIFO",
       [](const ScratchFolder&, const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       [](const ScratchFolder&, const fs::path& p) { EXPECT_TRUE(fs::is_fifo(p)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch;
    const fs::path at = scratch.Path() / "puppy";
    c.make(scratch, at);
    SharedLock lock(at.string());
    EXPECT_TRUE(lock.Take()) << "the receiver is still used";
    EXPECT_EQ(lock.Current(), SharedLock::State::kBypassed);
    c.check(scratch, at);
    lock.Release();
  }
}

// Another user's file, or one this user may only read: locked through a descriptor opened for
// reading, its content untouched. Root may write any file, so the test then acts as "nobody".
TEST_F(SharedLockTest, AFileThatCannotBeWrittenIsLockedWithoutWritingIt) {
  folder.Write("puppy", "4242\n");
  fs::permissions(folder.Path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const bool asNobody = geteuid() == 0;
  if (asNobody) {
    ASSERT_EQ(seteuid(65534), 0);
  }
  SharedLock lock(path.string());
  const bool taken = lock.Take();
  const SharedLock::State state = lock.Current();
  const bool free = Free(path);
  lock.Release();
  if (asNobody) {
    ASSERT_EQ(seteuid(0), 0);
  }
  EXPECT_TRUE(taken);
  EXPECT_EQ(state, SharedLock::State::kHeld);
  EXPECT_FALSE(free) << "the read-only descriptor holds the lock";
  EXPECT_EQ(Read(path), "4242\n");
}

}  // namespace
