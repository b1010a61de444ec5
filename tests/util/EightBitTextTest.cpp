#include <gtest/gtest.h>

#include "toolkit/EightBitText.h"

TEST(EightBitText, ValidUtf8StaysAsItIs) {
  EXPECT_EQ(EightBitToUtf8("Caf\xC3\xA9"), "Caf\xC3\xA9");
  EXPECT_EQ(EightBitToUtf8("plain"), "plain");
}

TEST(EightBitText, OtherBytesAreWindows1252) {
  EXPECT_EQ(EightBitToUtf8("Caf\xE9"), "Caf\xC3\xA9");
  EXPECT_EQ(EightBitToUtf8("\x80 5"), "\xE2\x82\xAC 5");
  EXPECT_EQ(EightBitToUtf8("Win32\xAE"), "Win32\xC2\xAE");
}

TEST(EightBitText, CutOffAndOverlongSequencesAreNotUtf8) {
  EXPECT_FALSE(IsValidUtf8("\xC3"));
  EXPECT_FALSE(IsValidUtf8("\xE2\x82"));
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));
  EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));
}
