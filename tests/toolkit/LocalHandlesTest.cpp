// Opening local files beneath a folder: names found in any letter case through the folder's
// descriptor, and every way out of the folder (a link, "..", another path, a drive letter)
// refused, with either walk.
#include "toolkit/LocalHandles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Each test runs twice, once per parameter value: false keeps the walk that uses openat2, true
// makes the code do without it. Both runs must pass the same case tables, so the two walks cannot
// drift apart in what they accept.
class LocalHandlesTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    SetLocalWalkWithoutOpenat2(GetParam());
    original = fs::current_path();
    // The working folder belongs to the whole process. The relative path in the source cases is
    // resolved from here, and TearDown has to leave this folder again before the scratch folder is
    // destroyed with the fixture.
    fs::current_path(package.Path());
    package.Write("Source/Channel Guide/Guide.tap", "tap");
    package.Write("Destination/Old.ini", "old");
    outside.Write("Own.tap", "own");
    fs::create_directory_symlink(outside.Path(), package.Path() / "Out");
    fs::create_symlink(outside.Path() / "Own.tap", package.Path() / "Source/Own.tap");
    // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang the
    // test instead of failing it.
    mkfifo((package.Path() / "Source/Pipe.tap").c_str(), 0600);
  }
  void TearDown() override {
    fs::current_path(original);
    SetLocalWalkWithoutOpenat2(false);
  }
  std::string In(const std::string& relative) const {
    return package.Path().string() + "/" + relative;
  }
  static std::string Content(const TLocalHandle& file) {
    // At most 15 bytes are read, enough for the short contents written in SetUp. An empty file and
    // a failed read both give "".
    char buffer[16] = {};
    const ssize_t got = pread(file.Fd(), buffer, sizeof buffer - 1, 0);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : "";
  }

  ScratchFolder package;
  ScratchFolder outside;
  fs::path original;
};

TEST_P(LocalHandlesTest, SourcesAreFoundInAnyLetterCaseAndNeverOutside) {
  const std::string root = package.Path().string();
  const struct {
    std::string path;
    bool opens;
  } cases[] = {
      {In("Source/Channel Guide/Guide.tap"), true},
      {In("source\\CHANNEL GUIDE\\guide.TAP"), true},
      {"Source\\Channel Guide\\Guide.tap", true},  // from the working folder
      {In("Destination/../Source/Channel Guide/Guide.tap"), true},
      {In("Source/Own.tap"), false},  // a link to the user's file
      {In("Out/Own.tap"), false},     // a linked folder
      {In("../") + fs::path(outside.Path()).filename().string() + "/Own.tap", false},
      {(outside.Path() / "Own.tap").string(), false},
      {"C:\\Source\\Guide.tap", false},
      {In("Source/Channel Guide"), false},  // a folder
      {In("Source/Pipe.tap"), false},       // not a plain file, and no wait for a writer
      {In("Source/Missing.tap"), false},
  };
  for (const auto& [path, opens] : cases) {
    SCOPED_TRACE(path);
    const auto file = OpenLocalSourceBeneath(path, root);
    EXPECT_EQ(file.has_value(), opens);
    if (file) {
      EXPECT_EQ(Content(*file), "tap");
    }
  }
}

TEST_P(LocalHandlesTest, TargetsKeepAnExistingNamesCaseAndRefuseLinksAndFolders) {
  // The root ends in a slash here and has none in the source test, so both spellings are
  // exercised.
  const std::string root = package.Path().string() + "/";
  const struct {
    std::string path;
    const char* name;  // nullptr: refused
  } cases[] = {
      {In("destination/OLD.INI"), "Old.ini"}, {In("Destination/New.ini"), "New.ini"},
      {In("Source/Own.tap"), nullptr},        {In("Out/New.ini"), nullptr},
      {In("Destination"), nullptr},           {In("Destination/"), nullptr},
      {In("Missing/New.ini"), nullptr},       {In(".."), nullptr},
  };
  for (const auto& [path, name] : cases) {
    SCOPED_TRACE(path);
    const auto spot = OpenLocalTargetBeneath(path, root);
    ASSERT_EQ(spot.has_value(), name != nullptr);
    if (!spot) continue;
    // An existing file gives the spelling on disk, so "OLD.INI" comes back as "Old.ini"; a new
    // file keeps the name asked for.
    EXPECT_EQ(spot->Name, name);
    struct stat folder {
    }, expected{};
    ASSERT_EQ(fstat(spot->Folder.Fd(), &folder), 0);
    ASSERT_EQ(stat((package.Path() / "Destination").c_str(), &expected), 0);
    // Every accepted case lies in "Destination", so the returned descriptor must have that
    // folder's inode, even where the path said "destination".
    EXPECT_EQ(folder.st_ino, expected.st_ino);
  }
}

INSTANTIATE_TEST_SUITE_P(Walks, LocalHandlesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "openat" : "openat2"; });

}  // namespace
