// The simulator copied into a package folder as "XP.DLL" takes its set-up from the environment.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "LoadedLibrary.h"
#include "ScratchFolder.h"
#include "TestWindow.h"

namespace fs = std::filesystem;

// The package copy is driven only through its C functions, so the environment is the one way this
// test gives it a disk, a delay and a rate.
TEST(SimEnvironmentTest, PackageCopyServesTheDiskFolderAndArrivesAfterTheDelay) {
  ScratchFolder package;
  ScratchFolder disk;
  disk.Write("ProgramFiles/Old.tap", "old");
  fs::copy_file(RECEIVER_SIM_PATH, package.Path() / "XP.DLL");
  // The variables are set before the library is loaded, so they are in place whenever the copy
  // first reads them.
  setenv("STOWMASTER_SIM_DISK", disk.Path().c_str(), 1);
  setenv("STOWMASTER_SIM_PLUG_AFTER_MS", "30", 1);
  setenv("STOWMASTER_SIM_RATE", "50000000", 1);
  // A fault left in the environment by the caller or an earlier test could make the transfer fail.
  unsetenv("STOWMASTER_SIM_FAULT");

  LoadedLibrary lib((package.Path() / "XP.DLL").string());
  ASSERT_TRUE(lib.IsLoaded()) << lib.Error();
  TestWindow window;
  LIB_FN(lib, InitDevice)();
  // The call returns false because no receiver has arrived yet, but it still registers the window:
  // the arrival notice awaited next is posted there.
  EXPECT_FALSE(LIB_FN(lib, StartPnpNotice)(window.Handle())) << "not there yet";
  const auto arrival = window.WaitFor(STOWMASTER_WM_DEVICECHANGE);
  ASSERT_TRUE(arrival);
  ASSERT_TRUE(OpenOnArrival(window, LIB_FN(lib, DeviceArrival), arrival->data.deviceName));

  const fs::path target = package.Path() / "Old.tap";
  ASSERT_TRUE(LIB_FN(lib, UsbTaskFileReceive)(target.c_str(), "\\ProgramFiles\\Old.tap",
                                              window.Handle(), 4001));
  const auto end = window.WaitFor(STOWMASTER_WM_COMMAND, 4001);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->data.lParam, STOWMASTER_TRANSFER_SUCCESS);
  EXPECT_EQ(package.Read("Old.tap"), "old");
}
