// Several receivers attached, against the fake receiver with others beside it on the bus: the log
// names the one in use, once; firmware is not handed over, since the loader might take another
// one, and the link stays for the statements after it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "FakeUsbTestSupport.h"

namespace {

const char* const kUsing =
    "2 Toppys are attached - using the one at bus 1 address 5; unplug "
    "the others";

class SeveralReceiversTest : public TFakeUsbTest {
 protected:
  void SetUp() override {
    TFakeUsbTest::SetUp();
    void* library = dlopen(RECEIVER_FAKEUSB_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    setOthers_ = reinterpret_cast<void (*)(int)>(dlsym(library, "FakeUsbSetOtherReceivers"));
    ASSERT_NE(setOthers_, nullptr);
    PackageFile("Source/A.tap", "a");
    PackageFile("Source/New.tfd", std::string("\x00\x08"
                                              "firmware",
                                              10));  // its first bytes
    PackageFile("TFDN_USB.exe", "program");
  }
  void SetOthers(int count) { setOthers_(count); }
  int Count(const std::string& line) const {
    const auto log = Log();
    return static_cast<int>(std::count(log.begin(), log.end(), line));
  }

 private:
  void (*setOthers_)(int) = nullptr;
};

TEST_F(SeveralReceiversTest, TheLogNamesTheOneInUseOnce) {
  SetOthers(1);
  ASSERT_TRUE(fake.Plug());
  Run("CopyFile: A.tap to \\ProgramFiles\\\r\nCopyFile: A.tap to \\ProgramFiles\\\r\n");
  EXPECT_EQ(Count(kUsing), 1);
  EXPECT_EQ(Read(OnDisk("ProgramFiles/A.tap")), "a");
  EXPECT_EQ(Outcome(), "All done");
}

TEST_F(SeveralReceiversTest, FirmwareIsNotHandedOverWhileOthersAreAttached) {
  SetOthers(2);
  ASSERT_TRUE(fake.Plug());
  Run("UseTestMode\r\nLoadFw: New.tfd\r\nCopyFile: A.tap to \\ProgramFiles\\\r\n");
  EXPECT_EQ(Count("Firmware cannot be loaded over direct USB while 3 Toppys are attached - "
                  "unplug all but one"),
            1);
  EXPECT_EQ(Read(OnDisk("ProgramFiles/A.tap")), "a") << "the link stayed for the copy after it";
  EXPECT_EQ(Outcome(), "Something failed");
}

TEST_F(SeveralReceiversTest, WithOneAttachedFirmwareGoesAheadAndNothingIsSaid) {
  SetOthers(0);
  ASSERT_TRUE(fake.Plug());
  Run("UseTestMode\r\nLoadFw: New.tfd\r\n");
  for (const auto& line : Log()) {
    EXPECT_EQ(line.find("Toppys are attached"), std::string::npos) << line;
  }
  EXPECT_EQ(Outcome(), "All done");
}

}  // namespace
