// Text from outside the program cannot forge a log line or drive the terminal.
#include <gtest/gtest.h>

#include "util/ControlBytes.h"

namespace {

TEST(EscapeControlBytes, ControlBytesBecomeTokens) {
  EXPECT_EQ(EscapeControlBytes(std::string("a\x1b[2Jb\r\n\t\x7f\x00z", 12)),
            "a<0x1B>[2Jb<0x0D><0x0A><0x09><0x7F><0x00>z");
  EXPECT_EQ(EscapeControlBytes("C:\\caf\xe9 \x80 <0x41>"), "C:\\caf\xe9 \x80 <0x41>");
}

}  // namespace
