// Endings of the program while a download runs over the simulated receiver, and what a download
// finds left in its folder: nothing is left half-done, and nothing in use is taken away.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "UsbTestSupport.h"
#include "app/ClosePaths.h"
#include "app/PackageLock.h"
#include "toolkit/EventLoop.h"
#include "toolkit/ProcessExit.h"

namespace fs = std::filesystem;

namespace {

const std::string kOld = "the package's old copy";

class UsbEndingTest : public TUsbRunTest {
 protected:
  void SetUp() override {
    TUsbRunTest::SetUp();
    fs::create_directories(OnDisk("ProgramFiles"));
    std::ofstream(OnDisk("ProgramFiles/Big.tap"), std::ios::binary) << big;
    PackageFile("Destination/Big.tap", kOld);
    PackageFile("Stowmaster.cfg", "CopyFile: #:\\ProgramFiles\\Big.tap to Big.tap\r\n");
  }
  // The names in the download's folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(package->Path() / "Destination"))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Target() const {
    std::ifstream in(package->Path() / "Destination/Big.tap", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Runs the script with termination signals given while the download is under way; the folder
  // is looked at when the process ends, before anything unwinds.
  int RunWithSignals(int signals) {
    sim.SetRate(4 * 1024 * 1024);
    SetExitHandler([this](int status) {
      namesAtExit = Names();
      throw EProcessExit(status);
    });
    const auto timer = Loop().StartTimer(10, [this, signals] {
      if (ReceiverRun.CopyFinished || given >= signals) return;
      ++given;
      Loop().Post([] { EndOnTerminationSignal(); });
    });
    const int status = RunInstall();
    Loop().StopTimer(timer);
    return status;
  }

  const std::string big = std::string(1500000, 'n');
  std::vector<std::string> namesAtExit;
  int given = 0;
};

TEST_F(UsbEndingTest, TheFirstSignalLetsTheDownloadEndWholeInPlace) {
  ASSERT_TRUE(sim.Plug());
  EXPECT_EQ(RunWithSignals(1), 1);
  EXPECT_EQ(given, 1);
  EXPECT_EQ(namesAtExit, std::vector<std::string>{"Big.tap"}) << "no temporary file left";
  EXPECT_EQ(Target(), big);
}

TEST_F(UsbEndingTest, ASecondSignalStopsTheDownloadAndLeavesTheOldFile) {
  ASSERT_TRUE(sim.Plug());
  EXPECT_EQ(RunWithSignals(2), 1);
  EXPECT_EQ(given, 2);
  EXPECT_EQ(namesAtExit, std::vector<std::string>{"Big.tap"}) << "no temporary file left";
  EXPECT_EQ(Target(), kOld);
  EXPECT_EQ(sim.Turbo(), 0) << "turbo is off again";
  const auto log = Log();
  EXPECT_NE(
      std::find(log.begin(), log.end(), "The copy under way is stopped: the program is ending"),
      log.end());
}

// A leftover of a killed run goes; one that a live writer still holds, and the user's own hidden
// files, stay.
TEST_F(UsbEndingTest, ADownloadRemovesOnlyLeftoversThatNobodyHolds) {
  const fs::path folder = package->Path() / "Destination";
  const std::string left = ".Big.tap.0123456789abcdef.tmp";
  const std::string held = ".Other.tap.fedcba9876543210.tmp";
  const std::string own[] = {".notes.tmp", ".Big.tap.0123456789ABCDEF.tmp", ".Big.tap.tmp"};
  for (const std::string& name : {left, held}) PackageFile("Destination/" + name, "half");
  for (const std::string& name : own) PackageFile("Destination/" + name, "the user's");
  fs::create_symlink(folder / left, folder / ".Link.tap.00000000deadbeef.tmp");
  const int holder = open((folder / held).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  ASSERT_TRUE(sim.Plug());
  RunInstall();
  close(holder);
  EXPECT_EQ(Target(), big);
  const std::vector<std::string> expected = {".Big.tap.0123456789ABCDEF.tmp",
                                             ".Big.tap.tmp",
                                             ".Link.tap.00000000deadbeef.tmp",
                                             held,
                                             ".notes.tmp",
                                             "Big.tap"};
  EXPECT_EQ(Names(), expected);
}

// A folder whose file system cannot lock it: the run goes on and says so once its log starts.
TEST_F(UsbEndingTest, AFolderThatCannotBeLockedIsNamedAndTheRunGoesOn) {
  static int answer = 0;
  SetFolderLockCall([](int, int) {
    errno = answer;
    return -1;
  });
  for (const int error : {ENOLCK, EOPNOTSUPP, EINVAL}) {
    SCOPED_TRACE(error);
    answer = error;
    EXPECT_TRUE(LockPackageFolder(package->Path().string()));
    EXPECT_TRUE(PackageFolderUnlockable());
  }
  answer = EWOULDBLOCK;
  EXPECT_FALSE(LockPackageFolder(package->Path().string())) << "another run holds it";
  answer = ENOLCK;
  LockPackageFolder(package->Path().string());
  SetFolderLockCall(nullptr);
  ASSERT_TRUE(sim.Plug());
  RunInstall();
  const auto log = Log();
  EXPECT_NE(std::find(log.begin(), log.end(), kPackageUnlockableMessage), log.end());
  EXPECT_EQ(Target(), big);
  EXPECT_TRUE(LockPackageFolder(package->Path().string()));
  EXPECT_FALSE(PackageFolderUnlockable());
}

}  // namespace
