// The user's own folders for a package: a link planted where one of Stowmaster's folders belongs
// is never followed, while the base folders themselves may be links.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "settings/FallbackFolders.h"
#include "settings/ReplacingWrite.h"

namespace fs = std::filesystem;

namespace {

// Points both base folder variables into a scratch folder, so that the tests never reach the
// user's real folders. The folder called outside stands for a place that a planted link leads to.
class FallbackFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      // The value is copied before setenv runs, because the pointer from getenv need not stay
      // valid after it. An unset variable is kept as nullopt, so that TearDown can unset it again
      // instead of leaving it empty.
      saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      setenv(name, (home.Path() / name).c_str(), 1);
    }
    // A known mode lets OutsideUntouched notice a changed one.
    fs::permissions(outside.Path(), fs::perms(0755));
  }
  void TearDown() override {
    // The order must match the one in SetUp, since the saved values are found by index.
    const char* names[] = {"XDG_STATE_HOME", "XDG_CONFIG_HOME"};
    for (int i = 0; i < 2; ++i) {
      if (saved_[i]) {
        setenv(names[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(names[i]);
      }
    }
  }
  // The mode is compared as well as the content, since following a link could change the folder's
  // permissions without putting anything in it.
  bool OutsideUntouched() const {
    return fs::is_empty(outside.Path()) &&
           fs::status(outside.Path()).permissions() == fs::perms(0755);
  }

  ScratchFolder home;
  ScratchFolder package;
  ScratchFolder outside;

 private:
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(FallbackFoldersTest, ALinkPlantedBelowTheBaseIsNotFollowed) {
  const std::string key = PackageKey(package.Path().string());
  const struct {
    const char* planted;  // below each base folder
  } cases[] = {{"stowmaster"}, {"stowmaster/packages"}, {nullptr}};
  for (const auto& [planted] : cases) {
    SCOPED_TRACE(planted != nullptr ? planted : "the package's own folder");
    // Clears the tree of the case before. remove_all deletes a link itself and not what it points
    // to, so the outside folder survives.
    fs::remove_all(home.Path() / "XDG_STATE_HOME");
    fs::remove_all(home.Path() / "XDG_CONFIG_HOME");
    for (const char* base : {"XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
      const fs::path at =
          home.Path() / base /
          (planted != nullptr ? std::string(planted) : "stowmaster/packages/" + key);
      // Only the last part of the path is a link; the folders above it are real ones.
      fs::create_directories(at.parent_path());
      fs::create_directory_symlink(outside.Path(), at);
    }
    EXPECT_EQ(FallbackStateFolder(package.Path().string()), "");
    EXPECT_FALSE(MakeFallbackSettingsFolder(package.Path().string()));
    std::string error;
    // The write is tried although making the folder failed, so it has to refuse the link by
    // itself.
    EXPECT_FALSE(WriteFileReplacing(FallbackSettingsPath(package.Path().string()), "[x]", error));
    EXPECT_TRUE(OutsideUntouched());
  }
}

TEST_F(FallbackFoldersTest, BaseFoldersThatAreLinksServe) {
  // Here the link is the base folder itself, which the user may have set up that way. Both bases
  // lead to the same folder.
  for (const char* base : {"XDG_STATE_HOME", "XDG_CONFIG_HOME"})
    fs::create_directory_symlink(outside.Path(), home.Path() / base);
  const std::string state = FallbackStateFolder(package.Path().string());
  ASSERT_FALSE(state.empty());
  EXPECT_EQ(fs::status(state).permissions(), fs::perms::owner_all);
  ASSERT_TRUE(MakeFallbackSettingsFolder(package.Path().string()));
  std::string error;
  EXPECT_TRUE(WriteFileReplacing(FallbackSettingsPath(package.Path().string()), "[x]", error))
      << error;
  EXPECT_TRUE(WriteFileReplacing(state + "Unknown TAP_log.txt", "log", error)) << error;
  // Found under the outside folder, the file proves that the write went through the linked base.
  EXPECT_TRUE(fs::exists(outside.Path() / "stowmaster/packages" /
                         PackageKey(package.Path().string()) / "Stowmaster.ini"));
}

}  // namespace
