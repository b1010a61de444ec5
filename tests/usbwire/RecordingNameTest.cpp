// Recordings, whose names begin with the byte 0x05, found by a wildcard and copied from receiver
// to receiver and down by their own bytes, against the fake receiver; only the log shows the
// byte as a token.
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeUsbTestSupport.h"

namespace fs = std::filesystem;

namespace {

class RecordingNameTest : public TFakeUsbTest {
 protected:
  const std::string name = "\x05News at Six.rec";
  const std::string content = Pattern(7000, 9);
};

TEST_F(RecordingNameTest, ARecordingIsCopiedUnderItsOwnBytes) {
  DiskFile("DataFiles/" + name, content);
  DiskFile("DataFiles/Info.txt", "not a recording");
  fs::create_directories(OnDisk("DataFiles/Kept"));
  ASSERT_TRUE(fake.Plug());
  Run("CopyFile: #:\\DataFiles\\*.rec to \\DataFiles\\Kept\\\r\n"
      "CopyFile: #:\\DataFiles\\*.rec to Back.rec\r\n");

  EXPECT_TRUE(Holds(OnDisk("DataFiles/Kept/" + name), content));
  EXPECT_TRUE(Holds(package->Path() / "Back.rec", content));
  EXPECT_TRUE(Holds(OnDisk("DataFiles/" + name), content)) << "the source stays";
  EXPECT_TRUE(Logged("Successfully copied \"<0x05>News at Six.rec\" to \"" + ReceiverRun.AppDir +
                     "Back.rec\""));
  EXPECT_TRUE(Logged(
      "Successfully copied \"Stowmaster.temp\" to \"#:\\DataFiles\\Kept\\<0x05>News at Six.rec\""));
  for (const auto& line : Log()) {
    EXPECT_EQ(line.find('\x05'), std::string::npos) << "a raw control byte in the log: " << line;
    EXPECT_EQ(line.find("Unable to locate"), std::string::npos) << line;
  }
  EXPECT_EQ(Outcome(), "All done");
  EXPECT_EQ(ViolationText(), "");
}

}  // namespace
