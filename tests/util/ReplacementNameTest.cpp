#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

#include "util/ReplacementName.h"

TEST(ReplacementName, BesideTheTargetUnderItsTagAndAnotherEnding) {
  const struct {
    std::string path;
    std::string tag;
    std::string expected;
  } cases[] = {
      {"\\ProgramFiles\\Game.tap", "a1B2c3", "\\ProgramFiles\\Game.tap.a1B2c3.~sm"},
      {"/ProgramFiles/Auto Start/Game.tap", "ZZZZZZ",
       "/ProgramFiles/Auto Start/Game.tap.ZZZZZZ.~sm"},
      {"\\Game.tap", "000000", "\\Game.tap.000000.~sm"},
      {"\\ProgramFiles\\", "a1B2c3", ""},  // no name to put anything beside
      {"", "a1B2c3", ""},
      {"\\Game.tap", "a1B2c", ""},  // a tag is six characters
      {"\\Game.tap", "a1B2c3d", ""},
      {"\\Game.tap", "a1-2c3", ""},  // of letters and digits only
      {"\\Game.tap", "a1\\2c3", ""},
  };
  for (const auto& [path, tag, expected] : cases)
    EXPECT_EQ(ReplacementName(path, tag), expected) << path << " " << tag;
}

// A receiver stores 94 characters of a path: the name is cut to fit, the folder never.
TEST(ReplacementName, ShortenedToFitTheReceiversPathLimit) {
  const std::string folder = "\\ProgramFiles\\" + std::string(60, 'F') + "\\";
  const std::string target = folder + std::string(94 - folder.size() - 4, 'n') + ".tap";
  ASSERT_EQ(target.size(), 94u);
  const std::string name = ReplacementName(target, "Tag123");
  EXPECT_EQ(name, target.substr(0, 94 - 11) + ".Tag123.~sm");

  const std::string roomForOne = "\\" + std::string(80, 'F') + "\\";
  EXPECT_EQ(ReplacementName(roomForOne + "A.tap", "Tag123"), roomForOne + "A.Tag123.~sm");
  EXPECT_TRUE(HasReplacementName(roomForOne + "A.tap"));
  EXPECT_EQ(ReplacementName("\\" + std::string(81, 'F') + "\\A.tap", "Tag123"), "")
      << "no room for a name";
  EXPECT_FALSE(HasReplacementName("\\" + std::string(81, 'F') + "\\A.tap"));
}

// Two long names that differ only after what fits still get names of their own.
TEST(ReplacementName, LongNamesSharingTheirStartDrawNamesOfTheirOwn) {
  const std::string common = "\\ProgramFiles\\" + std::string(76, 'x');
  const std::string first = DrawReplacementName(common + "1234", [](const auto&) { return false; });
  const std::string second =
      DrawReplacementName(common + "5678", [](const auto&) { return false; });
  ASSERT_EQ(first.size(), 94u);
  ASSERT_EQ(second.size(), 94u);
  EXPECT_NE(first, second);
  EXPECT_TRUE(IsReplacementNameOf(first, common + "1234"));
  EXPECT_TRUE(IsReplacementNameOf(first, common + "5678")) << "shortened, both names look alike";
}

TEST(ReplacementName, TagsAreDrawnEvenlyFromLettersAndDigits) {
  std::map<char, int> seen;
  std::set<std::string> tags;
  constexpr int kTags = 6000;
  for (int i = 0; i < kTags; ++i) {
    const std::string tag = DrawReplacementTag();
    ASSERT_EQ(tag.size(), kReplacementTagLength);
    tags.insert(tag);
    for (const char c : tag) ++seen[c];
  }
  EXPECT_EQ(tags.size(), static_cast<std::size_t>(kTags)) << "no tag twice in a few thousand";
  ASSERT_EQ(seen.size(), 62u);
  for (const auto& [c, count] : seen) {
    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
    // 36,000 characters: each of the 62 is expected about 580 times.
    EXPECT_GT(count, 420) << c;
    EXPECT_LT(count, 740) << c;
  }
}

TEST(ReplacementName, ATakenNameIsPassedOverForAnotherDraw) {
  std::set<std::string> offered;
  const std::string drawn = DrawReplacementName("\\ProgramFiles\\Game.tap", [&](const auto& name) {
    offered.insert(name);
    return offered.size() < 3;
  });
  EXPECT_EQ(offered.size(), 3u);
  EXPECT_EQ(offered.count(drawn), 1u);
  EXPECT_EQ(DrawReplacementName("\\ProgramFiles\\Game.tap", [](const auto&) { return true; }), "")
      << "a folder that takes every name gets none";
  EXPECT_EQ(DrawReplacementName("\\ProgramFiles\\", [](const auto&) { return false; }), "");
}

// What an upload to the target may have left, told apart from the user's own files.
TEST(ReplacementName, RecognisesOnlyTheTargetsTemporaryNames) {
  const std::string target = "\\ProgramFiles\\Game.tap";
  const struct {
    std::string candidate;
    bool expected;
  } cases[] = {
      {"\\ProgramFiles\\Game.tap.q7Rk2Z.~sm", true},
      {"\\ProgramFiles\\Game.tap.~sm", false},  // the user's own
      {"\\ProgramFiles\\Game.tap.q7Rk2.~sm", false},
      {"\\ProgramFiles\\Game.tap.q7Rk2_.~sm", false},
      {"\\ProgramFiles\\Other.tap.q7Rk2Z.~sm", false},
      {"\\ProgramFiles\\Sub\\Game.tap.q7Rk2Z.~sm", false},
      {"\\ProgramFiles\\Game.tap.q7Rk2Z.~sm.~sm", false},
      {"\\ProgramFiles\\Game.tap", false},
      {"", false},
  };
  for (const auto& [candidate, expected] : cases)
    EXPECT_EQ(IsReplacementNameOf(candidate, target), expected) << candidate;
}
