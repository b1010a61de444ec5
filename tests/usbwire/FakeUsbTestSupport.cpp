/*
 * Sets up and tears down whole install runs against a fake receiver whose disk is a plain folder
 * inside the package folder. SetUp points the environment at the library and its lock, binds the
 * fake's control functions from that library and writes the settings and result texts. A test then
 * places files, picks a quirk, plugs the fake in and calls Run; afterwards it compares the log,
 * the disk folder and the fake's list of violations. TearDown undoes the environment so that the
 * next test starts from its own values.
 */
#include "FakeUsbTestSupport.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include "receiver/UsbComponentOps.h"
#include "ui/MainForm.h"
#include "usb/UsbLibrary.h"

namespace fs = std::filesystem;

namespace {

// A name the library does not export leaves the pointer null, since dlsym's result is stored
// unchecked; SetUp tests the pointers together afterwards.
template <typename F>
void Find(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
}

}  // namespace

void TFakeUsbTest::SetUp() {
  // Read by the library copy and by the fake as they load below.
  setenv("STOWMASTER_USB_TIMEOUT_PERCENT", std::to_string(timeoutPercent_).c_str(), 1);
  TRunTest::SetUp();
  // Never the machine's own /tmp/puppy: tests run side by side, and a user's tool may hold it.
  lockFolder_ = std::make_unique<ScratchFolder>();
  lockPath = lockFolder_->Path() / "puppy";
  setenv("STOWMASTER_USB_LOCK", lockPath.c_str(), 1);
  loop.SetRealGrace(60);
  ReceiverRun.AppDir = package->Path().string() + "/";
  disk = package->Path() / "disk";
  fs::create_directories(disk / "ProgramFiles");
  // The library is named, never taken from the package folder.
  const fs::path installed = RECEIVER_FAKEUSB_PATH;
  setenv(kUsbLibraryVariable, installed.c_str(), 1);
  SelectUsbLibrary(false);
  // The handle stays open: it is the copy the component loads, for the rest of the process.
  void* library = dlopen(installed.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  Find(library, "FakeUsbSetDisk", fake.SetDisk);
  Find(library, "FakeUsbSetCapacityKiB", fake.SetCapacityKiB);
  Find(library, "FakeUsbSetQuirk", fake.SetQuirk);
  Find(library, "FakeUsbPlug", fake.Plug);
  Find(library, "FakeUsbUnplug", fake.Unplug);
  Find(library, "FakeUsbViolations", fake.Violations);
  Find(library, "FakeUsbClearViolations", fake.ClearViolations);
  Find(library, "FakeUsbTurbo", fake.Turbo);
  Find(library, "FakeUsbInTransfer", fake.InTransfer);
  Find(library, "FakeUsbCount", fake.Count);
  // A control function added to the struct needs both a Find above and a place in this check, or a
  // missing export shows only as a crash at its first call.
  ASSERT_TRUE(fake.SetDisk && fake.SetCapacityKiB && fake.SetQuirk && fake.Plug && fake.Unplug &&
              fake.Violations && fake.ClearViolations && fake.Turbo && fake.InTransfer &&
              fake.Count);
  ASSERT_TRUE(fake.SetDisk(disk.c_str()));
  PackageFile("Stowmaster.ini",
              "[Comms Settings]\r\nMode=0\r\n[Application Settings]\r\nNoConfigScreens=1\r\n");
  PackageFile("Install Success.txt", "All done\r\n");
  PackageFile("Install Error.txt", "Something failed\r\n");
}

void TFakeUsbTest::TearDown() {
  // The run's log and what the fake saw, once, for whatever failed.
  if (HasFailure()) std::cout << Dump();
  // Released while the variables and the lock folder still exist; both go only after the base
  // class has finished.
  ReleaseUsbComponent();
  TRunTest::TearDown();
  unsetenv(kUsbLibraryVariable);
  unsetenv("STOWMASTER_USB_TIMEOUT_PERCENT");
  unsetenv("STOWMASTER_USB_LOCK");
  lockFolder_.reset();
}

void TFakeUsbTest::Run(const std::string& script) {
  PackageFile("Stowmaster.cfg", script);
  RunInstall();
}

bool TFakeUsbTest::Logged(const std::string& line) const {
  const auto log = Log();
  return std::find(log.begin(), log.end(), line) != log.end();
}

// The first memo line, or empty text while the memo is hidden, so a run that shows no result
// cannot pass for one that ended "All done".
std::string TFakeUsbTest::Outcome() const {
  const auto& lines = form->Memo->Lines();
  return lines.empty() || !form->Memo->Visible() ? std::string() : lines.front();
}

std::string TFakeUsbTest::Dump() const {
  std::string text = "Log:\n";
  for (const auto& line : Log()) text += "  " + line + "\n";
  return text + "Broken towards the receiver:\n" + ViolationText();
}

std::string TFakeUsbTest::ViolationText() const {
  std::string text(16384, '\0');
  fake.Violations(text.data(), text.size());
  // The buffer starts zero-filled, so the text is cut at its first NUL and an untouched buffer
  // gives "".
  text.resize(std::strlen(text.c_str()));
  return text;
}

void TFakeUsbTest::DiskFile(const std::string& relative, const std::string& content) {
  const fs::path path = disk / relative;
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the content is on disk before the
  // caller goes on.
  std::ofstream(path, std::ios::binary) << content;
}

std::string TFakeUsbTest::Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The same size and seed give the same bytes, so tests can rebuild the expected content instead of
// keeping it. Unsigned arithmetic wraps by definition. With seed 0 the value starts at 1, becomes
// 1103527590, and the first byte is 0xC6.
std::string TFakeUsbTest::Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned value = seed * 2654435761u + 1;
  for (char& c : bytes) {
    value = value * 1103515245u + 12345u;
    // The low bits of such a generator repeat quickly: the lowest byte comes round every 256
    // steps, which would hide a block misplaced by a multiple of 256.
    c = static_cast<char>(value >> 16);
  }
  return bytes;
}

::testing::AssertionResult TFakeUsbTest::Holds(const fs::path& path, const std::string& content) {
  std::error_code error;
  if (!fs::exists(path, error)) return ::testing::AssertionFailure() << path << " is missing";
  const std::string bytes = Read(path);
  if (bytes == content) return ::testing::AssertionSuccess();
  // Both ends are passed because the sizes may differ; when 3 bytes match the start of an expected
  // 5, the difference is reported at byte 3.
  const auto differs = std::mismatch(bytes.begin(), bytes.end(), content.begin(), content.end());
  return ::testing::AssertionFailure()
         << path << " holds " << bytes.size() << " bytes, expected " << content.size()
         << "; first difference at byte " << (differs.first - bytes.begin());
}
