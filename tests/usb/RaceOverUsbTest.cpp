// A second writer in the package folder swaps a folder or a file for a link, as fast as it can,
// while wildcard copies run over the simulated receiver: no byte may reach or leave the user's
// own files, whichever moment the swap hits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "LinkRace.h"
#include "LinkSwapper.h"
#include "UsbTestSupport.h"
#include "receiver/FileActions.h"
#include "settings/FallbackFolders.h"
#include "ui/MainForm.h"

namespace fs = std::filesystem;

namespace {

class UsbRaceTest : public TUsbRunTest, public TLinkRace {
 protected:
  std::filesystem::path PackageFolder() const override { return package->Path(); }
  std::filesystem::path ReceiverFile(const std::string& relative) const override {
    return OnDisk(relative);
  }
  void RunScript(const std::string& script) override {
    PackageFile("Stowmaster.cfg", script);
    RunInstall();
  }
  std::vector<std::string> RunLog() const override { return Log(); }
};

TEST_F(UsbRaceTest, SwappedSourcesNeverSendTheUsersFiles) {
  ASSERT_TRUE(sim.Plug());
  SwappedSourcesNeverSendTheUsersFiles(6);
}

TEST_F(UsbRaceTest, SwappedDestinationFolderNeverTakesAFile) {
  ASSERT_TRUE(sim.Plug());
  SwappedDestinationFolderNeverTakesAFile(6);
}

// Receiver to receiver through the temporary file in the user's own folder for the package (as
// for a read-only package): its folder is swapped for a link to a tree of the user's that holds a
// "Stowmaster.temp"; that file never goes up, and nothing is written into the tree.
TEST_F(UsbRaceTest, SwappedFallbackFolderIsNeverFollowed) {
  ScratchFolder state;
  const char* saved = std::getenv("XDG_STATE_HOME");
  const std::string savedState = saved != nullptr ? saved : "";
  setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
  const std::string appDir = package->Path().string() + "/";
  const std::string fallback = FallbackStateFolder(appDir);
  ASSERT_FALSE(fallback.empty());
  const std::string key = fs::path(fallback).parent_path().filename();
  outside.Write("packages/" + key + "/Stowmaster.temp", kOwn);
  fs::permissions(outside.Path(), fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
  SetTemporaryFolderRule([](const std::string& packageFolder) {
    const std::string folder = FallbackStateFolder(packageFolder);
    if (folder.empty()) return TTemporaryFolder{packageFolder, packageFolder};
    return TTemporaryFolder{folder, FallbackBaseOf(folder)};
  });
  fs::create_directories(OnDisk("ProgramFiles/Sub"));
  for (int i = 1; i <= 4; ++i)
    std::ofstream(OnDisk("ProgramFiles/" + Numbered("T", i))) << "receiver " << i;
  ASSERT_TRUE(sim.Plug());
  {
    TLinkSwapper folder(state.Path() / "stowmaster", outside.Path());
    RunPasses([](int) {
      return std::string("CopyFile: #:\\ProgramFiles\\*.tap to #:\\ProgramFiles\\Sub\\");
    });
    EXPECT_GT(folder.Swaps(), kPasses);
  }
  if (saved != nullptr) {
    setenv("XDG_STATE_HOME", savedState.c_str(), 1);
  } else {
    unsetenv("XDG_STATE_HOME");
  }
  for (const fs::path& path : Everything(OnDisk("ProgramFiles/Sub"))) {
    SCOPED_TRACE(path.string());
    EXPECT_EQ(FileText(path).rfind("receiver ", 0), 0u);
  }
  EXPECT_GT(CountLoggedFrom("Successfully copied \"Stowmaster.temp\""), 0);
  EXPECT_EQ(Everything(outside.Path()),
            (std::vector<fs::path>{outside.Path() / "packages", outside.Path() / "packages" / key,
                                   outside.Path() / "packages" / key / "Stowmaster.temp"}));
  EXPECT_EQ(outside.Read("packages/" + key + "/Stowmaster.temp"), kOwn);
  EXPECT_EQ(fs::status(outside.Path()).permissions() & fs::perms::others_read,
            fs::perms::others_read);
  EXPECT_EQ(fs::status(outside.Path() / "packages" / key).permissions() & fs::perms::group_read,
            fs::perms::group_read)
      << "the user's folder keeps its mode";
}

}  // namespace
