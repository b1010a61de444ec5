// Uploads over FTP that replace a file: the new file goes up under a temporary name and takes
// the old one's place only once whole, against servers that rename over a file, refuse to, do
// not rename at all, or die on the way.
#include <gtest/gtest.h>

#include <filesystem>

#include "FtpLinkFixture.h"

namespace fs = std::filesystem;

namespace {

const std::string kOld(300000, 'o');
const std::string kNew(100000, 'n');

// Each case is the test server's mode.
class ReplaceOverFtpTest : public FtpLinkFixture,
                           public ::testing::WithParamInterface<const char*> {
 protected:
  ReplaceOverFtpTest() : FtpLinkFixture(GetParam()) {}

  bool Upload() {
    root_.Write("ProgramFiles/Game.tap", kOld);
    const fs::path source = local_.Write("Game.tap", kNew);
    return toppy_.CopyFile(source.string(), "#:\\ProgramFiles\\");
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_.Path() / "ProgramFiles"))
      names.push_back(entry.path().filename().string());
    return names;
  }
};

// Whichever way the server renames, the target ends up the whole new file and nothing else is
// left beside it.
TEST_P(ReplaceOverFtpTest, TheTargetBecomesTheWholeNewFile) {
  EXPECT_TRUE(Upload()) << client_.LastError();
  EXPECT_TRUE(root_.Read("ProgramFiles/Game.tap") == kNew);
  EXPECT_EQ(Names(), std::vector<std::string>{"Game.tap"});
  EXPECT_EQ(toppy_.LeftUnderTemporaryName(), "");
}

INSTANTIATE_TEST_SUITE_P(Servers, ReplaceOverFtpTest,
                         ::testing::Values("normal", "no_rename_over", "no_rename"),
                         [](const auto& info) { return std::string(info.param); });

class DyingServerTest : public ReplaceOverFtpTest {};

TEST_P(DyingServerTest, KilledDuringTheUploadTheOldFileStaysByteForByte) {
  EXPECT_FALSE(Upload());
  EXPECT_TRUE(root_.Read("ProgramFiles/Game.tap") == kOld);
  EXPECT_EQ(toppy_.LeftUnderTemporaryName(), "");
}

INSTANTIATE_TEST_SUITE_P(Servers, DyingServerTest, ::testing::Values("die_during_stor"),
                         [](const auto& info) { return std::string(info.param); });

class DeleteThenDieTest : public ReplaceOverFtpTest {};

// The old file went to make room and the server died before the rename: the whole new file is
// under its temporary name, and the link says where.
TEST_P(DeleteThenDieTest, NamesTheWholeNewFile) {
  EXPECT_FALSE(Upload());
  EXPECT_FALSE(root_.Exists("ProgramFiles/Game.tap"));
  EXPECT_TRUE(root_.Read("ProgramFiles/Game.tap.~sm") == kNew);
  EXPECT_EQ(toppy_.LeftUnderTemporaryName(), "#:\\ProgramFiles\\Game.tap.~sm");
}

INSTANTIATE_TEST_SUITE_P(Servers, DeleteThenDieTest, ::testing::Values("die_after_delete"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
