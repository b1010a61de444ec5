// Uploads over FTP that replace a file: the new file goes up under a temporary name of its own
// and takes the old one's place only once whole, against servers that rename over a file, refuse
// to, do not rename at all, or die on the way.
#include <gtest/gtest.h>

#include <filesystem>

#include "FtpLinkFixture.h"
#include "receiver/FtpListingRules.h"
#include "receiver/HeldSearch.h"
#include "receiver/StatementListings.h"
#include "util/ReplacementName.h"

namespace fs = std::filesystem;

namespace {

const std::string kOld(300000, 'o');
const std::string kNew(100000, 'n');

// Each case is the test server's mode.
class ReplaceOverFtpTest : public FtpLinkFixture,
                           public ::testing::WithParamInterface<const char*> {
 protected:
  ReplaceOverFtpTest() : FtpLinkFixture(GetParam()) {}

  bool Upload(bool replacing = true) {
    if (replacing) root_.Write("ProgramFiles/Game.tap", kOld);
    const fs::path source = local_.Write("Game.tap", kNew);
    return toppy_.CopyFile(source.string(), "#:\\ProgramFiles\\");
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_.Path() / "ProgramFiles"))
      names.push_back(entry.path().filename().string());
    return names;
  }
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> found;
    for (const std::string& name : Names())
      if (IsReplacementNameOf(name, "Game.tap")) found.push_back(name);
    return found;
  }
};

// Whichever way the server renames, the target ends up the whole new file and nothing else is
// left beside it.
TEST_P(ReplaceOverFtpTest, TheTargetBecomesTheWholeNewFile) {
  for (const bool replacing : {true, false}) {
    SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
    if (!replacing) fs::remove(root_.Path() / "ProgramFiles/Game.tap");
    EXPECT_TRUE(Upload(replacing)) << client_.LastError();
    EXPECT_TRUE(root_.Read("ProgramFiles/Game.tap") == kNew);
    EXPECT_EQ(Names(), std::vector<std::string>{"Game.tap"});
    EXPECT_EQ(toppy_.LeftUnderTemporaryName(), "");
  }
}

// "no_rnto": the rename is refused even after the old file was deleted; the file goes up again
// under its own name.
INSTANTIATE_TEST_SUITE_P(Servers, ReplaceOverFtpTest,
                         ::testing::Values("normal", "no_rename_over", "no_rename", "no_rnto"),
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
// "no_rnto_die_at_target": the rename is refused after the delete, and the server dies at the
// plain upload that was to follow.
TEST_P(DeleteThenDieTest, NamesTheWholeNewFile) {
  EXPECT_FALSE(Upload());
  EXPECT_FALSE(root_.Exists("ProgramFiles/Game.tap"));
  const std::vector<std::string> left = Temporaries();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(root_.Read("ProgramFiles/" + left.front()) == kNew);
  EXPECT_EQ(toppy_.LeftUnderTemporaryName(), "#:\\ProgramFiles\\" + left.front());
}

INSTANTIATE_TEST_SUITE_P(Servers, DeleteThenDieTest,
                         ::testing::Values("die_after_delete", "no_rnto_die_at_target"),
                         [](const auto& info) { return std::string(info.param); });

class UsersFilesTest : public FtpLinkFixture {
 protected:
  void TearDown() override { SetReplacementTagSource(nullptr); }
};

// Files of the user's beside the target, one of them under the very name first drawn for the
// upload: the statement's held listing shows it, the name is passed over, and both files stay.
TEST_F(UsersFilesTest, StayAsTheyWere) {
  root_.Write("ProgramFiles/Game.tap", kOld);
  root_.Write("ProgramFiles/Game.tap.~sm", "the user's own");
  root_.Write("ProgramFiles/Game.tap.Taken1.~sm", "the user's too");
  std::vector<std::string> tags = {"Taken1", "Fresh2"};
  SetReplacementTagSource([&] {
    const std::string tag = tags.front();
    tags.erase(tags.begin());
    return tag;
  });
  const fs::path source = local_.Write("Game.tap", kNew);
  const std::unique_ptr<TListingRules> rules =
      MakeFtpListingRules([this]() -> TToppyFTP& { return toppy_; });
  StatementListings().Begin();
  toppy_.BeginStatement();
  ASSERT_EQ(HeldFileTest(*rules, "#:\\ProgramFiles\\Game.tap"), std::optional<bool>(true));
  toppy_.KnowTakenNames(HeldTakenNames(*rules));
  EXPECT_TRUE(toppy_.CopyFile(source.string(), "#:\\ProgramFiles\\"));
  toppy_.EndStatement();
  StatementListings().End();
  EXPECT_TRUE(tags.empty()) << "the taken name was passed over";
  EXPECT_TRUE(root_.Read("ProgramFiles/Game.tap") == kNew);
  EXPECT_EQ(root_.Read("ProgramFiles/Game.tap.~sm"), "the user's own");
  EXPECT_EQ(root_.Read("ProgramFiles/Game.tap.Taken1.~sm"), "the user's too");
  EXPECT_FALSE(root_.Exists("ProgramFiles/Game.tap.Fresh2.~sm"));
}

}  // namespace
