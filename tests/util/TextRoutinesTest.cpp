#include <gtest/gtest.h>

#include <array>
#include <string>

#include "util/TextRoutines.h"

TEST(TextRoutines, IsPlainNumber) {
  constexpr std::array<std::pair<const char*, bool>, 11> cases{{
      {"2.5", true},
      {"  2.5 ", true},
      {"", true},
      {"   ", true},
      {"17", true},
      {"2.5.1", false},
      {"-1", false},
      {"2 s", false},
      {"1e3", false},
      {"+3", false},
      {"1.", true},
  }};
  for (const auto& [text, expected] : cases) EXPECT_EQ(IsPlainNumber(text), expected) << text;
}

TEST(TextRoutines, TextToReal) {
  constexpr std::array<std::pair<const char*, double>, 9> cases{{
      {"1.5", 1.5},
      {".25", 0.25},
      {"7.", 7},
      {"", 0},
      {"2-", -2},
      {"1.23456789012", 1.23456789},
      {"0.000000001", 1e-9},
      {"12.5", 12.5},
      {"-0.5", -0.5},
  }};
  for (const auto& [text, expected] : cases) EXPECT_DOUBLE_EQ(TextToReal(text), expected) << text;
}

TEST(TextRoutines, TextToRealDoesNotOverflowOnLongWholeParts) {
  EXPECT_DOUBLE_EQ(TextToReal("99999999999"), 99999999999.0);
}

TEST(TextRoutines, IsIntegerText) {
  struct Case {
    const char* text;
    int length;
    bool expected;
  };
  constexpr std::array<Case, 8> cases{{
      {"+5", 2, true},
      {"1-", 2, true},
      {"123", 2, false},
      {"", 2, false},
      {"12", 2, true},
      {"1a", 2, false},
      {"9999", 4, true},
      {" 1", 2, false},
  }};
  for (const auto& c : cases) EXPECT_EQ(IsIntegerText(c.text, c.length), c.expected) << c.text;
}

TEST(TextRoutines, ParseWholeNumberRefusesSignsWithoutDigits) {
  long value = 0;
  EXPECT_TRUE(ParseWholeNumber("+5", value));
  EXPECT_EQ(value, 5);
  EXPECT_TRUE(ParseWholeNumber("-12", value));
  EXPECT_EQ(value, -12);
  for (const char* bad : {"", "+", "-", "1-", "+-1"})
    EXPECT_FALSE(ParseWholeNumber(bad, value)) << bad;
}

TEST(TextRoutines, ParseRgb) {
  constexpr std::array<std::pair<const char*, TColor>, 8> cases{{
      {"255,0,0)", 255},
      {"0,0,255)", 16711680},
      {"0,128,255)", 0xFF8000},
      {"0, 128, 255)", 0},
      {"1000,0,0)", 0},
      {"256,300,0)", 44 * 256},
      {"1,2,3) trailing", 1 + 2 * 256 + 3 * 65536},
      {"1,2,3", 0},
  }};
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseRgb(text), expected) << text;
}

TEST(TextRoutines, StripLeadingZeros) {
  constexpr std::array<std::pair<const char*, const char*>, 5> cases{{
      {"007", "7"},
      {"000", "0"},
      {"10", "10"},
      {" 077", "77"},
      {"0", "0"},
  }};
  for (const auto& [text, expected] : cases) EXPECT_EQ(StripLeadingZeros(text), expected) << text;
}

TEST(TextRoutines, KeepNumberCharsKeepsDigitsAndFirstPoint) {
  EXPECT_EQ(KeepNumberChars("-1.2.3 s"), "1.23");
  EXPECT_EQ(KeepNumberChars(""), "");
}
