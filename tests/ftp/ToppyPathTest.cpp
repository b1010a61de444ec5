/*
 * Checks how receiver, FTP and local paths are split, converted and joined; these are pure string
 * functions, so no server or file is needed.
 */
#include <gtest/gtest.h>

#include <array>

#include "ftp/ToppyPath.h"

namespace {

// One receiver path and the three parts expected of it.
struct TPathCase {
  const char* Path;
  const char* Leaf;
  const char* Folder;
  const char* FtpFolder;
};

// The root keeps its separator, so "#:\ProgramFiles" has the folder "#:\" and not "#:". A trailing
// separator gives an empty leaf, and a path without a separator an empty folder.
TEST(ToppyPath, SplitsReceiverPaths) {
  static constexpr std::array<TPathCase, 7> kCases{{
      {"#:\\ProgramFiles\\Sub\\Example.tap", "Example.tap", "#:\\ProgramFiles\\Sub",
       "/ProgramFiles/Sub"},
      {"#:\\ProgramFiles", "ProgramFiles", "#:\\", "/"},
      {"#:\\firmware\\", "", "#:\\firmware", "/firmware"},
      {"#:\\ProgramFiles\\Sub\\", "", "#:\\ProgramFiles\\Sub", "/ProgramFiles/Sub"},
      {"#:\\", "", "#:\\", "/"},
      {"#:ProgramFiles", "ProgramFiles", "", ""},
      {"#:ProgramFiles\\Sub", "Sub", "#:ProgramFiles", "ProgramFiles"},
  }};
  for (const auto& [path, leaf, folder, ftpFolder] : kCases) {
    EXPECT_EQ(ReceiverLeafName(path), leaf) << path;
    EXPECT_EQ(ReceiverFolderPart(path), folder) << path;
    EXPECT_EQ(FtpFolderOf(path), ftpFolder) << path;
  }
}

TEST(ToppyPath, TurnsSlashesIntoBackslashes) {
  EXPECT_EQ(UseBackslashes("#:/ProgramFiles/Sub\\x.tap"), "#:\\ProgramFiles\\Sub\\x.tap");
}

TEST(ToppyPath, JoinsFtpPathsWithoutDoubledSlash) {
  // The root already ends in a slash, so none is added.
  EXPECT_EQ(FtpPathIn("/", "x.tap"), "/x.tap");
  EXPECT_EQ(FtpPathIn("/ProgramFiles", "x.tap"), "/ProgramFiles/x.tap");
}

// The last separator of either kind decides, even in a mixed path.
TEST(ToppyPath, LocalLeafNameSplitsAtEitherSeparator) {
  EXPECT_EQ(LocalLeafName("C:\\Temp\\Example.tap"), "Example.tap");
  EXPECT_EQ(LocalLeafName("/home/u/pkg/Source\\Example.tap"), "Example.tap");
  EXPECT_EQ(LocalLeafName("/home/u/pkg/Example.tap"), "Example.tap");
}

TEST(ToppyPath, RefusesServerNamesThatWouldLeaveALocalFolder) {
  for (const char* name : {"", ".", "..", "../x", "..\\x", "a/b", "a\\b", "a\rb"})
    EXPECT_FALSE(IsSafeLocalName(name)) << name;
  // Dots are refused only when they are the whole name, as in "." and "..".
  for (const char* name : {"Example.tap", "..tap", "a b", ".profile"})
    EXPECT_TRUE(IsSafeLocalName(name)) << name;
}

}  // namespace
