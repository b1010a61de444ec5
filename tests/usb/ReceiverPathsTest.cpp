// Receiver paths in the component's form, folder patterns and time stamps; name matching is
// tested with its routine in tests/util.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "usb/FatTime.h"
#include "usb/PvrError.h"
#include "usb/ReceiverPaths.h"

// Feeds fixed inputs to the path, folder-pattern and time-stamp routines and compares each result
// with a literal expected value. The larger cases are tables walked by a loop that prints the
// input of a failing row, so one bad row does not hide the others. No fixture or state is shared,
// so the tests can run in any order.
TEST(ToInternalPathTest, MakesPathsAbsoluteAndTidy) {
  // Surplus ".." steps stop at the root: in "\a\b\..\..\..\c" the first two remove b and a, the
  // third finds nothing, and "\c" remains. "#:" alone stays empty, while "#:\" is the root.
  const std::array<std::pair<const char*, const char*>, 12> cases{{
      {"#:\\ProgramFiles", "\\ProgramFiles"},
      {"#:\\", "\\"},
      {"\\a\\..\\b", "\\b"},
      {"\\..", "\\"},
      {"ProgramFiles", "\\ProgramFiles"},
      {"\\a\\\\b\\", "\\a\\b\\"},
      {".\\ProgramFiles\\x.tap", "\\ProgramFiles\\x.tap"},
      {"\\a\\.\\b", "\\a\\b"},
      {"\\a\\b\\..\\..\\..\\c", "\\c"},
      {"#:", ""},
      {"", ""},
      {"#:\\ProgramFiles\\*.tap", "\\ProgramFiles\\*.tap"},
  }};
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(ToInternalPath(input, "\\"), expected) << input;
}

TEST(ToInternalPathTest, SplitsIntoFolderAndName) {
  EXPECT_EQ(ExtractDirPart("\\ProgramFiles\\x.tap"), "\\ProgramFiles\\");
  EXPECT_EQ(ExtractNamePart("\\ProgramFiles\\x.tap"), "x.tap");
  EXPECT_EQ(ExtractDirPart("x.tap"), "");
  EXPECT_EQ(ExtractNamePart("x.tap"), "x.tap");
  EXPECT_EQ(ExtractNamePart("\\ProgramFiles\\"), "");
}

TEST(FolderPatternTest, DropsAnExtensionOfOnlyWildcards) {
  // An empty extension counts as only wildcards, so "abc." loses its dot; "a.b*" keeps its
  // extension because of the literal b.
  const std::array<std::pair<const char*, const char*>, 7> cases{{
      {"*.*", "*"},
      {"abc.", "abc"},
      {"*.tap", "*.tap"},
      {"x.?", "x"},
      {"abc", "abc"},
      {"a.b*", "a.b*"},
      {"*", "*"},
  }};
  for (const auto& [pattern, expected] : cases)
    EXPECT_EQ(FolderPattern(pattern), expected) << pattern;
}

TEST(FatTimeTest, PacksDateAndTime) {
  // 2024-02-29 12:30:44
  EXPECT_EQ(PackFatTime(2024, 2, 29, 12, 30, 44),
            static_cast<int32_t>(((29 + 2 * 32 + 44 * 512) << 16) | (22 + 30 * 32 + 12 * 2048)));
  // Years outside 1980 to 2107 give 0 instead of an exception: the year is stored as an offset
  // from 1980 in seven bits, and 2107 is offset 127.
  EXPECT_EQ(PackFatTime(1979, 12, 31, 23, 59, 59), 0);
  EXPECT_EQ(PackFatTime(2108, 1, 1, 0, 0, 0), 0);
}

TEST(FatTimeTest, RefusesTimesThatDoNotExist) {
  const std::array<std::array<int, 6>, 6> impossible{{
      {2024, 1, 1, 24, 0, 0},
      {2024, 1, 1, 0, 60, 0},
      {2024, 1, 1, 0, 0, 60},
      {2023, 2, 29, 0, 0, 0},
      {2024, 4, 31, 0, 0, 0},
      {2024, 13, 1, 0, 0, 0},
  }};
  for (const auto& t : impossible)
    EXPECT_THROW(PackFatTime(t[0], t[1], t[2], t[3], t[4], t[5]), EConvertError)
        << t[0] << "-" << t[1] << "-" << t[2] << " " << t[3] << ":" << t[4] << ":" << t[5];
}
