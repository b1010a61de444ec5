#include <gtest/gtest.h>

#include <filesystem>

#include "TestEnvironment.h"
#include "app/RunState.h"
#include "receiver/ReceiverPath.h"

namespace {
class ReceiverPathTest : public TRunTest {
 protected:
  void SetUp() override {
    TRunTest::SetUp();
    ReceiverRun.AppDir = package->Path().string() + "/";
  }
  void MakeFolder(const std::string& name) {
    std::filesystem::create_directories(package->Path() / name);
  }
  std::string App() const { return ReceiverRun.AppDir; }
};

TEST_F(ReceiverPathTest, BareNamesStayLocalInTheProgramFolder) {
  // Blanks around the name are dropped before the program folder is put in front.
  EXPECT_EQ(MapScriptPath("  Example.tap ", TPathRole::Source), App() + "Example.tap");
  EXPECT_EQ(MapScriptPath("Example.ini", TPathRole::Destination), App() + "Example.ini");
}

TEST_F(ReceiverPathTest, BareNamesUseTheRoleSubfolderWhenItExists) {
  MakeFolder("Source");
  MakeFolder("destination");  // any letter case serves
  EXPECT_EQ(MapScriptPath("Example.tap", TPathRole::Source), App() + "Source\\Example.tap");
  // The folder on disk is "destination", but the result spells it "Destination": the name comes
  // from the role, not from the disk.
  EXPECT_EQ(MapScriptPath("Example.ini", TPathRole::Destination),
            App() + "Destination\\Example.ini");
}

TEST_F(ReceiverPathTest, AFileNamedLikeTheSubfolderIsNoSubfolder) {
  package->Write("Source", "not a folder");
  // The lookup asks for a directory, so an ordinary file called Source must not send the copy into
  // a path that cannot exist.
  EXPECT_EQ(MapScriptPath("Example.tap", TPathRole::Source), App() + "Example.tap");
}

TEST_F(ReceiverPathTest, PathsWithSeparators) {
  struct Case {
    const char* path;
    TPathRole role;
    const char* expected;
  };
  // A destination without a drive or marker gets "#:" in front, and nothing else is added:
  // "ProgramFiles\Sub" becomes "#:ProgramFiles\Sub", still without a separator after the marker.
  // Drive paths and paths already marked stay as they are, and so does a relative source. Slashes
  // keep the direction they were written in.
  const Case cases[] = {
      {"\\ProgramFiles\\Sub\\", TPathRole::Destination, "#:\\ProgramFiles\\Sub\\"},
      {"#:\\ProgramFiles\\Sub", TPathRole::Destination, "#:\\ProgramFiles\\Sub"},
      {"ProgramFiles\\Sub", TPathRole::Destination, "#:ProgramFiles\\Sub"},
      {"C:\\Temp\\Example.ini", TPathRole::Destination, "C:\\Temp\\Example.ini"},
      {"/ProgramFiles/Sub", TPathRole::Destination, "#:/ProgramFiles/Sub"},
      {"Sub\\Example.tap", TPathRole::Source, "Sub\\Example.tap"},
      {"#:\\ProgramFiles\\A.tap", TPathRole::Source, "#:\\ProgramFiles\\A.tap"},
  };
  for (const auto& [path, role, expected] : cases)
    EXPECT_EQ(MapScriptPath(path, role), expected) << path;
}

TEST(RedirectToTestFolder, RedirectsOnlyMarkedProgramFilesPaths) {
  // A "T" goes in before "ProgramFiles" where "#:" and a separator of either kind stand directly
  // before it. The match is case-sensitive, and one line may hold several. In the last row the
  // first marker is followed by another marker, so the search has to go on and find the second.
  const std::pair<const char*, const char*> cases[] = {
      {"CopyFile: Example.tap to #:\\ProgramFiles\\",
       "CopyFile: Example.tap to #:\\TProgramFiles\\"},
      {"CopyFile: Example.tap to \\ProgramFiles\\", "CopyFile: Example.tap to \\ProgramFiles\\"},
      {"MkDir: #:\\programfiles\\x", "MkDir: #:\\programfiles\\x"},
      {"CopyFile: #:\\ProgramFiles\\a to #:/ProgramFiles/b #:\\ProgramFiles",
       "CopyFile: #:\\TProgramFiles\\a to #:/TProgramFiles/b #:\\TProgramFiles"},
      {"#:\\#:\\ProgramFiles", "#:\\#:\\TProgramFiles"},
  };
  for (const auto& [line, expected] : cases)
    EXPECT_EQ(RedirectToTestFolder(line), expected) << line;
}

TEST(RedirectToTestFolder, ManyOccurrencesInALongLine) {
  std::string line;
  for (int n = 0; n < 100000; ++n) line += "#:\\ProgramFiles ";
  const std::string redirected = RedirectToTestFolder(line);
  // Each of the 100000 matches grows by one character, so 1600000 characters become 1700000.
  EXPECT_EQ(redirected.size(), line.size() + 100000);
  EXPECT_EQ(redirected.find("#:\\ProgramFiles"), std::string::npos);
}
}  // namespace
