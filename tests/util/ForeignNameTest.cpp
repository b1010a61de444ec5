#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "util/ForeignName.h"

TEST(ForeignName, ControlBytesBecomeVisibleTokensAndEverythingElseStays) {
  const std::pair<std::string, std::string> cases[] = {
      {"Example.tap", "Example.tap"},
      {"a\nAbout to process line: x", "a<0x0A>About to process line: x"},
      {"red\x1b[31m", "red<0x1B>[31m"},
      {std::string("nul\0end", 7), "nul<0x00>end"},
      {"\r\t\x7f\x1f", "<0x0D><0x09><0x7F><0x1F>"},
      {"back\\slash Caf\xE9 \xC3\xA9 \x9B ~", "back\\slash Caf\xE9 \xC3\xA9 \x9B ~"},
      {"", ""},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(ForeignName(name), shown) << name;
}
