/*
 * Checks MatchWildcard against a table of patterns and names, one expectation a row.
 */
#include <gtest/gtest.h>

#include <array>

#include "util/Wildcard.h"

namespace {

struct TCase {
  const char* Pattern;
  const char* Name;
  bool Matches;
};

// Case counts, "?" may stand for no character at the end, and "abc" also finds "abc.tap". A star
// settles on the first place where the following run fits: "*b" stops at the first b of "bab" and
// fails on the rest.
TEST(MatchWildcard, FollowsTheReceiverSearchRules) {
  static constexpr std::array<TCase, 26> kCases{{
      {"*.*", "Example.tap", true},
      {"*", "Example.tap", true},
      {"*", "noextension", true},
      {"*.*", "noextension", true},
      {"*.tap", "a.tap", true},
      {"*.tap", "a.TAP", false},
      {"*.tap", "a", false},
      {"*b", "b", true},
      {"*b", "ab", true},
      {"abc", "abc", true},
      {"abc", "abc.tap", true},
      {"a?", "a", true},
      {"a?", "ab", true},
      {"a?", "abc", false},
      {"x.?", "x", true},
      {"x.?", "x.y", true},
      {"x.?", "x.yz", false},
      {"Foo*.ini", "FooBar.ini", true},
      {"Foo*.ini", "Foo.ini", true},
      {"Foo*.ini", "foo.ini", false},
      {"*_x", "a_b_x", true},
      {"ab*b", "ab", true},  // first occurrence of the run
      {"*b", "bab", false},
      {"**.tap", "a.tap", true},
      {"*.tap", "a.b.tap", true},
      {"", "", true},
  }};
  // The row lists the pattern first, but the function takes the name first.
  for (const auto& [pattern, name, matches] : kCases)
    EXPECT_EQ(MatchWildcard(name, pattern), matches) << "pattern " << pattern << ", name " << name;
}

}  // namespace
