// STOWMASTER_USB_TRACE: every packet both ways, decoded, with times; never written through a link.
// Each test loads its own copy of the simulator library, so the trace is opened anew from the
// environment it finds.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "LoadedLibrary.h"
#include "ScratchFolder.h"
#include "TestWindow.h"

namespace fs = std::filesystem;

namespace {

// Plays one short session against the simulator library with tracing switched on, then judges the
// library by what the trace file holds. The helper sets the environment before it loads the
// library, lists the root folder, uploads a small file, waits for the end notice and shuts the
// session down. Only then do the tests read the files left behind: one looks for the expected
// packet lines, the other checks a link's target.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A session, a listing and an upload of a small file through a fresh copy of the library.
void RunSession(const ScratchFolder& package, const fs::path& disk, const fs::path& trace) {
  const fs::path copy = package.Path() / "XP.DLL";
  // dlopen returns the library already loaded when given the same file again; a copy is another
  // file and gets its own static state.
  fs::copy_file(RECEIVER_SIM_PATH, copy);
  setenv("STOWMASTER_SIM_DISK", disk.c_str(), 1);
  // Settings inherited from the caller's environment would change the session the trace is
  // compared with.
  unsetenv("STOWMASTER_SIM_PLUG_AFTER_MS");
  unsetenv("STOWMASTER_SIM_FAULT");
  setenv("STOWMASTER_USB_TRACE", trace.c_str(), 1);
  LoadedLibrary lib(copy.string());
  ASSERT_TRUE(lib.IsLoaded()) << lib.Error();
  TestWindow window;
  LIB_FN(lib, InitDevice)();
  ASSERT_TRUE(LIB_FN(lib, StartPnpNotice)(window.Handle()));
  const uint8_t root[] = {'\\', 0};
  ASSERT_TRUE(LIB_FN(lib, UsbCommandSend)(0x1002, root, sizeof root));
  uint8_t buffer[0x10000];
  EXPECT_GT(LIB_FN(lib, UsbRead)(buffer, sizeof buffer), 0u);
  const fs::path source = package.Path() / "Up.tap";
  // The temporary stream closes at the end of this statement, so all 1000 bytes are on disk before
  // the upload opens the file.
  std::ofstream(source) << std::string(1000, 'u');
  ASSERT_TRUE(LIB_FN(lib, UsbTaskFileSend)("\\Up.tap", source.c_str(), window.Handle(), 4000));
  // The upload runs after the call returns; without this wait the session could be shut down
  // before its last packets are traced.
  ASSERT_TRUE(window.WaitFor(STOWMASTER_WM_COMMAND, 4000));
  // The window is destroyed before the library is unloaded, so the session must end while both
  // still exist.
  LIB_FN(lib, InitDevice)();
  unsetenv("STOWMASTER_USB_TRACE");
}

}  // namespace

// The lengths include the 8-byte header: the list request adds a backslash and a zero byte to make
// 10, and the file data adds an 8-byte offset and 1000 bytes to make 1016.
TEST(TraceTest, AGoodSessionIsRecordedPacketByPacket) {
  ScratchFolder package, disk;
  const fs::path trace = package.Path() / "usb-trace.txt";
  RunSession(package, disk.Path(), trace);
  const std::string text = ReadAll(trace);
  SCOPED_TRACE(text);
  for (const char* expected : {
           "OUT 0x0003 CANCEL, length 8, check ok",
           "IN 0x0002 SUCCESS, length 8, check ok",
           "OUT 0x0100 READY, length 8, check ok",
           "OUT 0x1002 list folder, length 10, check ok: \\",
           "IN 0x1004 end of listing, length 8, check ok",
           "OUT 0x1008 file transfer request, length 19, check ok: upload to \\Up.tap",
           "OUT 0x1009 file start, length 122, check ok: type 2, 1000 bytes, \\Up.tap",
           "OUT 0x100A file data, length 1016, check ok: offset 0, 1000 bytes",
           "OUT 0x100B file end, length 8, check ok",
       })
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  EXPECT_EQ(text.find("TURBO"), std::string::npos) << "a file of 1000 bytes goes without turbo";
  // A missing CANCEL gives npos, the largest value, and fails here too.
  EXPECT_LT(text.find("CANCEL"), text.find("READY")) << "the session starts with CANCEL";
}

TEST(TraceTest, ALinkInPlaceOfTheTraceIsNotFollowed) {
  ScratchFolder package, disk, outside;
  const fs::path target = outside.Write("precious.txt", "keep me");
  const fs::path trace = package.Path() / "usb-trace.txt";
  // The link must stand before the session starts, since the trace is opened during it. The
  // session's own checks still apply, so listing and upload must work regardless.
  fs::create_symlink(target, trace);
  RunSession(package, disk.Path(), trace);
  EXPECT_EQ(ReadAll(target), "keep me");
}
