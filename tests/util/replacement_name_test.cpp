/*
 * Checks the name ReplacementName gives a file beside its target, and the empty result when there
 * is none.
 */
#include <gtest/gtest.h>

#include <string>

#include "util/ReplacementName.h"

TEST(ReplacementName, BesideTheTargetUnderAnotherEnding) {
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {"\\ProgramFiles\\Game.tap", "\\ProgramFiles\\Game.tap.~sm"},
      {"/ProgramFiles/Auto Start/Game.tap", "/ProgramFiles/Auto Start/Game.tap.~sm"},
      {"\\Game.tap", "\\Game.tap.~sm"},
      {"\\ProgramFiles\\", ""},  // no name to put anything beside
      {"", ""},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(ReplacementName(path), expected) << path;
}

// A receiver stores 94 characters of a path: the name is cut to fit, the folder never.
TEST(ReplacementName, ShortenedToFitTheReceiversPathLimit) {
  const std::string folder = "\\ProgramFiles\\" + std::string(60, 'F') + "\\";
  // The folder takes 75 characters, so 15 letters and ".tap" reach 94. Appending ".~sm" would make
  // 98, so the last four characters must give way.
  const std::string target = folder + std::string(94 - folder.size() - 4, 'n') + ".tap";
  ASSERT_EQ(target.size(), 94u);
  const std::string name = ReplacementName(target);
  EXPECT_EQ(name.size(), 94u);
  EXPECT_EQ(name.substr(0, folder.size()), folder);
  EXPECT_EQ(name.substr(name.size() - 4), ".~sm");

  // This folder takes 90 characters and the ending the other 4, leaving none for the name. One F
  // less leaves room for just "A".
  EXPECT_EQ(ReplacementName("\\" + std::string(88, 'F') + "\\A.tap"), "") << "no room for a name";
  EXPECT_EQ(ReplacementName("\\" + std::string(87, 'F') + "\\A.tap"),
            "\\" + std::string(87, 'F') + "\\A.~sm");
}
