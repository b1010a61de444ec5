// A second writer in the package folder swaps a folder or a file for a link, as fast as it can,
// while wildcard copies run over the simulated receiver: no byte may reach or leave the user's
// own files, whichever moment the swap hits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "LinkSwapper.h"
#include "UsbTestSupport.h"
#include "receiver/FileActions.h"
#include "settings/FallbackFolders.h"
#include "ui/MainForm.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPasses = 20;
const std::string kOwn = "the user's own";

class UsbRaceTest : public TUsbTest {
 protected:
  void SetUp() override {
    TUsbTest::SetUp();
    loop.SetRealGrace(10);
    PackageFile("Stowmaster.ini",
                "[Comms Settings]\r\nMode=0\r\n[Application Settings]\r\nNoConfigScreens=1\r\n");
  }
  // A script of one statement per pass.
  void Run(const std::function<std::string(int pass)>& line) {
    std::string script;
    for (int pass = 0; pass < kPasses; ++pass) script += line(pass) + "\r\n";
    PackageFile("Stowmaster.cfg", script);
    RunInstall();
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int CountLoggedFrom(const std::string& prefix) const {
    int count = 0;
    for (const auto& logged : Log()) count += logged.rfind(prefix, 0) == 0;
    return count;
  }
  // Every entry below the folder (links included, not followed), sorted.
  static std::vector<fs::path> Everything(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) found.push_back(entry);
    std::sort(found.begin(), found.end());
    return found;
  }

  ScratchFolder outside;
};

std::string Numbered(const char* stem, int i) {
  return stem + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".tap";
}

// Uploads: the source folder, and one file in it, are swapped for links to the user's files of
// the same names; the receiver gets only the package's own bytes.
TEST_F(UsbRaceTest, SwappedSourcesNeverSendTheUsersFiles) {
  for (int i = 1; i <= 6; ++i) {
    PackageFile("Source/" + Numbered("A", i), "package " + std::to_string(i));
    outside.Write(Numbered("A", i), kOwn);
  }
  outside.Write("Secret.tap", kOwn);
  for (int pass = 0; pass < kPasses; ++pass)
    fs::create_directories(OnDisk("ProgramFiles/R" + std::to_string(pass)));
  ASSERT_TRUE(sim.Plug());
  {
    TLinkSwapper file(package->Path() / "Source" / Numbered("A", 3), outside.Path() / "A03.tap");
    TLinkSwapper folder(package->Path() / "Source", outside.Path());
    Run([](int pass) {
      return "CopyFile: *.tap to \\ProgramFiles\\R" + std::to_string(pass) + "\\";
    });
    EXPECT_GT(folder.Swaps(), kPasses);
  }
  int sent = 0;
  for (const fs::path& path : Everything(OnDisk("ProgramFiles"))) {
    if (!fs::is_regular_file(path)) continue;
    SCOPED_TRACE(path.string());
    EXPECT_NE(path.filename(), "Secret.tap");
    EXPECT_EQ(Read(path).rfind("package ", 0), 0u) << Read(path);
    ++sent;
  }
  EXPECT_EQ(sent, CountLoggedFrom("Successfully copied "));
  EXPECT_GT(sent, 0) << "some copies must have gone through between the swaps";
  for (const auto& line : Log())
    EXPECT_EQ(line.find("Secret.tap"), std::string::npos) << "the user's names stay unread";
}

// Downloads: the package's destination folder is swapped for a link to a folder of the user's;
// nothing arrives there, not even a temporary file.
TEST_F(UsbRaceTest, SwappedDestinationFolderNeverTakesAFile) {
  fs::create_directories(OnDisk("ProgramFiles"));
  for (int i = 1; i <= 6; ++i)
    std::ofstream(OnDisk("ProgramFiles/" + Numbered("D", i))) << "receiver " << i;
  fs::create_directory(package->Path() / "Destination");
  outside.Write("Own.txt", kOwn);
  ASSERT_TRUE(sim.Plug());
  {
    TLinkSwapper folder(package->Path() / "Destination", outside.Path());
    Run([](int) { return std::string("CopyFile: #:\\ProgramFiles\\*.tap to Got.tap"); });
    EXPECT_GT(folder.Swaps(), kPasses);
  }
  EXPECT_EQ(Everything(outside.Path()), std::vector<fs::path>{outside.Path() / "Own.txt"});
  EXPECT_EQ(outside.Read("Own.txt"), kOwn);
  EXPECT_GT(CountLoggedFrom("Successfully copied "), 0);
  for (const fs::path& path : Everything(package->Path() / "Destination"))
    EXPECT_EQ(path.filename(), "Got.tap") << "no temporary file stays";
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
    Run([](int) {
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
    EXPECT_EQ(Read(path).rfind("receiver ", 0), 0u);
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
