// A second writer in the package folder swaps a folder or a file for a link, as fast as it can,
// while wildcard copies run over FTP: the client reads and writes only what the run opened in
// the package, so no byte reaches or leaves the user's own files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "FtpRunTest.h"
#include "LinkSwapper.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPasses = 20;
const std::string kOwn = "the user's own";

class RaceOverFtpTest : public TFtpRunTest {
 protected:
  std::string Script(const std::function<std::string(int pass)>& line) const {
    std::string script;
    for (int pass = 0; pass < kPasses; ++pass) script += line(pass) + "\r\n";
    return script;
  }
  static std::vector<fs::path> Everything(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) found.push_back(entry);
    std::sort(found.begin(), found.end());
    return found;
  }
  int CountLoggedFrom(const std::string& prefix) const {
    int count = 0;
    for (const auto& line : Log()) count += line.rfind(prefix, 0) == 0;
    return count;
  }
  std::string Numbered(const char* stem, int i) const { return stem + std::to_string(i) + ".tap"; }

  ScratchFolder outside;
};

TEST_F(RaceOverFtpTest, SwappedSourcesNeverSendTheUsersFiles) {
  for (int i = 1; i <= 5; ++i) {
    PackageFile("Source/" + Numbered("A", i), "package " + std::to_string(i));
    outside.Write(Numbered("A", i), kOwn);
  }
  outside.Write("Secret.tap", kOwn);
  for (int pass = 0; pass < kPasses; ++pass)
    fs::create_directories(OnDisk("ProgramFiles/R" + std::to_string(pass)));
  {
    TLinkSwapper file(package->Path() / "Source" / Numbered("A", 3), outside.Path() / "A3.tap");
    TLinkSwapper folder(package->Path() / "Source", outside.Path());
    Run(Script([](int pass) {
      return "CopyFile: *.tap to \\ProgramFiles\\R" + std::to_string(pass) + "\\";
    }));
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
  EXPECT_GT(sent, 0) << "some copies must have gone through between the swaps";
  for (const auto& line : Log())
    EXPECT_EQ(line.find("Secret.tap"), std::string::npos) << "the user's names stay unread";
}

TEST_F(RaceOverFtpTest, SwappedDestinationFolderNeverTakesAFile) {
  fs::create_directories(OnDisk("ProgramFiles"));
  for (int i = 1; i <= 5; ++i)
    std::ofstream(OnDisk("ProgramFiles/" + Numbered("D", i))) << "receiver " << i;
  fs::create_directory(package->Path() / "Destination");
  outside.Write("Own.txt", kOwn);
  {
    TLinkSwapper folder(package->Path() / "Destination", outside.Path());
    Run(Script([](int) { return std::string("CopyFile: #:\\ProgramFiles\\*.tap to Got.tap"); }));
    EXPECT_GT(folder.Swaps(), kPasses);
  }
  EXPECT_EQ(Everything(outside.Path()), std::vector<fs::path>{outside.Path() / "Own.txt"});
  EXPECT_EQ(outside.Read("Own.txt"), kOwn);
  EXPECT_GT(CountLoggedFrom("Successfully copied "), 0);
  for (const fs::path& path : Everything(package->Path() / "Destination"))
    EXPECT_EQ(path.filename(), "Got.tap") << "no temporary file stays";
}

}  // namespace
