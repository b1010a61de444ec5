// The simulator library as the program meets it: loaded with dlopen by file name, every function
// found by name, a whole session driven through the C functions.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "LoadedLibrary.h"
#include "ScratchFolder.h"
#include "TestWindow.h"

namespace fs = std::filesystem;

// The tests share one loaded library but get their own folders and window. A fault or disk set by
// one test therefore outlives it in the library, and SetUp has to replace both before the next
// test starts.
class SimLibraryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { library_ = new LoadedLibrary(RECEIVER_SIM_PATH); }
  static void TearDownTestSuite() {
    delete library_;
    library_ = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no function is looked up in a
    // library that did not load.
    ASSERT_TRUE(library_->IsLoaded()) << library_->Error();
    LIB_FN(*library_, InitDevice)();
    ASSERT_TRUE(LIB_FN(*library_, SimSetFault)("none"));
    // The disk folder belongs to the current test object, so the library must be pointed at the
    // new one each time.
    ASSERT_TRUE(LIB_FN(*library_, SimSetDisk)(disk_.Path().c_str()));
  }

  static LoadedLibrary* library_;
  ScratchFolder disk_;
  ScratchFolder local_;
  TestWindow window_;
};

LoadedLibrary* SimLibraryTest::library_ = nullptr;

TEST_F(SimLibraryTest, AllTwentyFiveFunctionsAreFoundByName) {
  const auto names = LoadedLibrary::UsbFunctionNames();
  EXPECT_EQ(names.size(), 25u);
  for (const std::string& name : names) EXPECT_NE(library_->Find(name.c_str()), nullptr) << name;
}

TEST_F(SimLibraryTest, ASessionThroughTheCFunctions) {
  const LoadedLibrary& lib = *library_;
  ASSERT_TRUE(LIB_FN(lib, SimPlug)());
  ASSERT_TRUE(LIB_FN(lib, StartPnpNotice)(window_.Handle()));
  uint32_t vendor = 0, product = 0;
  ASSERT_TRUE(LIB_FN(lib, GetDeviceVidPid)(&vendor, &product));
  EXPECT_EQ(vendor, 0x11DBu);

  // One exchange as the program makes it: send, read, check with the library's own routines.
  ASSERT_TRUE(LIB_FN(lib, UsbCommandSend)(0x0100, nullptr, 0));
  // The buffer is larger than the 65535 bytes UsbRead is told it may fill.
  std::vector<uint8_t> reply(69631, 0);
  const uint32_t length = LIB_FN(lib, UsbRead)(reply.data(), 65535);
  // A reply without payload is 8 bytes: a 16-bit length, a 16-bit check value and a 32-bit
  // command. The length field counts itself, hence the 8 read from it below.
  ASSERT_EQ(length, 8u);
  EXPECT_EQ(LIB_FN(lib, Get16bit)(reply.data()), 8);
  // The check value covers everything from byte 4 on, which leaves out the length and the check
  // value itself. For this reply that is just the 4 command bytes.
  EXPECT_EQ(LIB_FN(lib, GetCrc16)(reply.data() + 4, length - 4),
            LIB_FN(lib, Get16bit)(reply.data() + 2));
  EXPECT_EQ(LIB_FN(lib, Get32bit)(reply.data() + 4), 0x0002u);

  uint8_t made[2];
  // The high byte goes first, so 0x1234 is stored as 0x12, 0x34.
  LIB_FN(lib, Put16bit)(made, 0x1234);
  EXPECT_EQ(made[0], 0x12);
  uint16_t year = 0;
  uint8_t month = 0, day = 0, weekday = 0;
  // Day 60369 is 29 February 2024, a Thursday, so a conversion that misses the leap day shows up
  // here.
  LIB_FN(lib, ExtractMjd)(60369, &year, &month, &day, &weekday);
  EXPECT_EQ(year, 2024);
  EXPECT_EQ(month, 2);
  EXPECT_EQ(day, 29);
  EXPECT_EQ(weekday, 4);

  const fs::path source = local_.Write("Game.tap", std::string(100000, 'g'));
  ASSERT_TRUE(LIB_FN(lib, UsbTaskFileSend)("\\Game.tap", source.c_str(), window_.Handle(), 4000));
  auto end = window_.WaitFor(STOWMASTER_WM_COMMAND, 4000);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->data.lParam, STOWMASTER_TRANSFER_SUCCESS);
  // The percentage stays readable after the transfer has ended.
  EXPECT_EQ(LIB_FN(lib, UsbTaskGetPercent)(), 100);

  const fs::path back = local_.Path() / "back.tap";
  ASSERT_TRUE(LIB_FN(lib, UsbTaskFileReceive)(back.c_str(), "\\Game.tap", window_.Handle(), 4001));
  end = window_.WaitFor(STOWMASTER_WM_COMMAND, 4001);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->data.lParam, STOWMASTER_TRANSFER_SUCCESS);
  EXPECT_EQ(fs::file_size(back), 100000u);

  // This call is expected to return false even though the receiver is connected and the source
  // file exists.
  EXPECT_FALSE(LIB_FN(lib, UsbTaskFileSendPosi)("\\G", source.c_str(), window_.Handle(), 4000, 5));
}

TEST_F(SimLibraryTest, UnplugDuringATransferEndsItWithFailure) {
  const LoadedLibrary& lib = *library_;
  ASSERT_TRUE(LIB_FN(lib, SimPlug)());
  LIB_FN(lib, StartPnpNotice)(window_.Handle());
  // The fault is chosen after the receiver is connected, so the start of the upload still succeeds
  // and the failure arrives through the notice.
  ASSERT_TRUE(LIB_FN(lib, SimSetFault)("remove-during-transfer"));
  const fs::path source = local_.Write("big.bin", std::string(500000, 'b'));
  ASSERT_TRUE(LIB_FN(lib, UsbTaskFileSend)("\\big.bin", source.c_str(), window_.Handle(), 4000));
  const auto end = window_.WaitFor(STOWMASTER_WM_COMMAND, 4000);
  ASSERT_TRUE(end) << "the copy wait always ends";
  EXPECT_NE(end->data.lParam, STOWMASTER_TRANSFER_SUCCESS);
  // Arrival and removal share this message and WaitFor takes the oldest match, so the wParam check
  // below also shows that no arrival notice was queued ahead of the removal.
  const auto removal = window_.WaitFor(STOWMASTER_WM_DEVICECHANGE);
  ASSERT_TRUE(removal);
  EXPECT_EQ(removal->wParam, STOWMASTER_DBT_DEVICEREMOVECOMPLETE);
  // The library is told of the removal with the name from the notice, as the program would do, and
  // after that opening the device must fail.
  LIB_FN(lib, DeviceRemoval)(removal->data.deviceName);
  EXPECT_FALSE(LIB_FN(lib, TryDeviceOpen)());
  // An unknown fault name is refused by the return value.
  EXPECT_FALSE(LIB_FN(lib, SimSetFault)("no-such-fault"));
}
