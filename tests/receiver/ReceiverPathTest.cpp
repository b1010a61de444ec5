/*
 * Checks how the text of a script path is mapped to a path and how its side is then read, all
 * without a link. MapScriptPath looks at real folders below ReceiverRun.AppDir, so its tests need
 * the fixture and its package folder. The side tests and the redirection to the test folder work
 * on text alone and run as plain tests. A mapped path must pass through the later types unchanged,
 * since messages and links use that text.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestEnvironment.h"
#include "app/RunState.h"
#include "receiver/ActionTarget.h"
#include "receiver/CopyEnd.h"
#include "receiver/ReceiverPath.h"

namespace {
class ReceiverPathTest : public TRunTest {
 protected:
  void SetUp() override {
    TRunTest::SetUp();
    // The slash at the end is needed: the expected paths are this text with the name put straight
    // after it.
    ReceiverRun.AppDir = package->Path().string() + "/";
  }
  void MakeFolder(const std::string& name) {
    std::filesystem::create_directories(package->Path() / name);
  }
  std::string App() const { return ReceiverRun.AppDir; }
};

TEST_F(ReceiverPathTest, BareNamesStayLocalInTheProgramFolder) {
  EXPECT_EQ(MapScriptPath("  Example.tap ", TPathRole::Source), App() + "Example.tap");
  EXPECT_EQ(MapScriptPath("Example.ini", TPathRole::Destination), App() + "Example.ini");
}

TEST_F(ReceiverPathTest, BareNamesUseTheRoleSubfolderWhenItExists) {
  MakeFolder("Source");
  // The result is spelled "Destination\" with a capital whatever the folder on disk is called.
  MakeFolder("destination");  // any letter case serves
  EXPECT_EQ(MapScriptPath("Example.tap", TPathRole::Source), App() + "Source\\Example.tap");
  EXPECT_EQ(MapScriptPath("Example.ini", TPathRole::Destination),
            App() + "Destination\\Example.ini");
}

// Existence is not enough; the subfolder is used only if it is a directory.
TEST_F(ReceiverPathTest, AFileNamedLikeTheSubfolderIsNoSubfolder) {
  package->Write("Source", "not a folder");
  EXPECT_EQ(MapScriptPath("Example.tap", TPathRole::Source), App() + "Example.tap");
}

TEST_F(ReceiverPathTest, PathsWithSeparators) {
  struct Case {
    const char* path;
    TPathRole role;
    const char* expected;
  };
  // A destination with a separator gets "#:" in front unless it has the marker or a drive letter;
  // a source stays as written. No separator is added: "ProgramFiles\Sub" becomes
  // "#:ProgramFiles\Sub", which the copy routing does not count as a receiver path.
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

// The copy routing's side test: only "#:\" makes a receiver end; the text stays as mapped.
TEST(CopyEnd, SideByTheRoutingsTestAndTextByteForByte) {
  const struct {
    const char* mapped;
    bool onReceiver;
  } cases[] = {
      {"#:\\ProgramFiles\\Sub\\", true},     {"#:\\", true},
      {"#:ProgramFiles\\Sub\\X.tap", false},  // marker without separator: copied locally
      {"#:/ProgramFiles/Sub", false},        {"C:\\Temp\\Example.ini", false},
      {"/pkg/Source\\Example.tap", false},   {"#:\\programfiles\\ A to B.tap ", true},
  };
  for (const auto& [mapped, onReceiver] : cases) {
    const TCopyEnd end = MakeCopyEnd(mapped);
    EXPECT_EQ(IsOnReceiver(end), onReceiver) << mapped;
    // Nothing is trimmed or split: the last row keeps its blanks and the " to " inside the name.
    EXPECT_EQ(TextOf(end), mapped);
  }
}

// Each statement keeps its own side test: the actions ask for a first "#", a file test for
// "#:", the copy routing for "#:\\". One path, three answers.
TEST(ActionTarget, EachStatementTakesItsSideByItsOwnTest) {
  // "#ProgramFiles\X.tap" is the row where the two answers part: the action needs just the "#",
  // the file test also the colon. Empty text has no first character and is local for both.
  const struct {
    const char* mapped;
    bool actionOnReceiver, testOnReceiver;
  } cases[] = {
      {"#:\\ProgramFiles\\X.tap", true, true}, {"#:ProgramFiles\\X.tap", true, true},
      {"#ProgramFiles\\X.tap", true, false},   {"/pkg/Source\\X.tap", false, false},
      {"C:\\Temp\\X.ini", false, false},       {"", false, false},
  };
  for (const auto& [mapped, actionOnReceiver, testOnReceiver] : cases) {
    const TCopyEnd action = MakeActionTarget(mapped);
    const TCopyEnd tested = MakeTestedPath(mapped);
    EXPECT_EQ(IsOnReceiver(action), actionOnReceiver) << mapped;
    EXPECT_EQ(IsOnReceiver(tested), testOnReceiver) << mapped;
    EXPECT_EQ(TextOf(action), mapped);
    EXPECT_EQ(TextOf(tested), mapped);
  }
}

TEST(RedirectToTestFolder, RedirectsOnlyMarkedProgramFilesPaths) {
  // Only "ProgramFiles" in this exact letter case and directly after "#:\" or "#:/" gets the "T".
  // In "#:\#:\ProgramFiles" the first marker is followed by another marker, so the "T" goes in
  // after the second.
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
  // One "T" per occurrence makes the line longer by exactly 100000 characters.
  EXPECT_EQ(redirected.size(), line.size() + 100000);
  EXPECT_EQ(redirected.find("#:\\ProgramFiles"), std::string::npos);
}
}  // namespace
