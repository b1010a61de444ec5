// The installed library over libusb, where no receiver is attached: it loads, has every
// function, reports no device and refuses every exchange.
#include <gtest/gtest.h>

#include "LibusbTransport.h"
#include "LoadedLibrary.h"
#include "TestWindow.h"

TEST(LibusbTransportTest, InstalledLibraryReportsNoDevice) {
  {
    stowmaster::usb::LibusbTransport probe;
    std::string name;
    if (probe.Open("", name) != stowmaster::usb::OpenResult::kNoDevice)
      GTEST_SKIP() << "a receiver is attached to this machine";
  }

  for (const char* file : {"XP.DLL", "Vista.DLL"}) {
    LoadedLibrary lib(std::string(STOWMASTER_BINARY_DIR) + "/lib/stowmaster/" + file);
    ASSERT_TRUE(lib.IsLoaded()) << lib.Error();
    for (const std::string& name : LoadedLibrary::UsbFunctionNames())
      EXPECT_NE(lib.Find(name.c_str()), nullptr) << file << " " << name;
    EXPECT_EQ(lib.Find("SimPlug"), nullptr) << "no simulator controls in the real library";

    TestWindow window;
    LIB_FN(lib, InitDevice)();
    EXPECT_FALSE(LIB_FN(lib, StartPnpNotice)(window.Handle()));
    EXPECT_FALSE(LIB_FN(lib, TryDeviceOpen)());
    EXPECT_FALSE(LIB_FN(lib, DeviceArrival)(nullptr));
    EXPECT_FALSE(LIB_FN(lib, UsbCommandSend)(0x0100, nullptr, 0));
    uint8_t buffer[16];
    EXPECT_EQ(LIB_FN(lib, UsbRead)(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(LIB_FN(lib, UsbTaskFileSend)("\\a", "/etc/hostname", window.Handle(), 4000));
    EXPECT_EQ(LIB_FN(lib, GetCrc16)(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xBB3D);
    LIB_FN(lib, InitDevice)();  // stops the hotplug thread before the library goes
  }
}
