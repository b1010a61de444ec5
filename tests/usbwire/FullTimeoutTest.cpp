// The two long waits of a real receiver at their full length: READY after a disk spin-up (3 s),
// and a file-data reply while the receiver writes to its disk (15 s). Each is answered inside
// the library's time-out, so nothing is lost, repeated or read one behind.
#include <gtest/gtest.h>

#include "FakeUsbTestSupport.h"

namespace {

class FullTimeoutTest : public TFakeUsbTest, public ::testing::WithParamInterface<const char*> {
 protected:
  FullTimeoutTest() : TFakeUsbTest(100) {}
};

TEST_P(FullTimeoutTest, ASlowAnswerIsWaitedFor) {
  const std::string file = Pattern(200000, 3);
  PackageFile("Source/A.tap", file);
  ASSERT_TRUE(fake.SetQuirk(GetParam()));
  ASSERT_TRUE(fake.Plug());
  Run("CopyFile: A.tap to \\ProgramFiles\\\r\n"
      "MkDir: \\ProgramFiles\\After\r\n");
  EXPECT_TRUE(Logged("Topfield device found. Ready to proceed."));
  EXPECT_TRUE(Logged("Successfully copied \"A.tap\" to \"#:\\ProgramFiles\\A.tap\""));
  EXPECT_TRUE(Holds(OnDisk("ProgramFiles/A.tap"), file));
  EXPECT_TRUE(Logged("Succesfully made directory \"#:\\ProgramFiles\\After\""));
  EXPECT_EQ(Outcome(), "All done");
  EXPECT_EQ(ViolationText(), "");
}

INSTANTIATE_TEST_SUITE_P(LongTimeOuts, FullTimeoutTest,
                         ::testing::Values("slow-ready", "slow-data-reply"), [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
