/*
 * Exposes the one FakeDevice through plain C functions, so that a test which opens the library at
 * run time can look them up by name with dlsym. Each function passes its arguments on to
 * FakeDevice::Instance(), the same object that any other caller of Instance() in this library
 * reaches, and the device does its own locking. Truth values travel as int, 1 for true.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "FakeDevice.h"
#include "fakeusb_control.h"

using fakeusb::FakeDevice;

namespace {

// A program that loads this copy of the library by itself (a benchmark starts the built program
// with it) names the receiver's disk in STOWMASTER_FAKEUSB_DISK: the receiver is then attached
// from the start.
struct TSetUpFromEnvironment {
  TSetUpFromEnvironment() {
    // Runs while the library is being loaded; Instance() builds the device on first use, so it
    // exists here whatever the order of static objects. A folder that is refused leaves the
    // receiver unplugged.
    const char* disk = std::getenv("STOWMASTER_FAKEUSB_DISK");
    if (disk == nullptr || *disk == '\0') return;
    if (FakeDevice::Instance().SetDisk(disk)) FakeDevice::Instance().Plug();
  }
} setUpFromEnvironment;

}  // namespace

extern "C" {

int FakeUsbSetDisk(const char* folder) {
  return folder != nullptr && FakeDevice::Instance().SetDisk(folder);
}

void FakeUsbSetCapacityKiB(uint64_t kib) {
  FakeDevice::Instance().SetCapacityKiB(kib);
}

int FakeUsbSetQuirk(const char* name) {
  return FakeDevice::Instance().SetQuirk(name ? name : "none");
}

int FakeUsbPlug(void) {
  return FakeDevice::Instance().Plug();
}

void FakeUsbUnplug(void) {
  FakeDevice::Instance().Unplug();
}

void FakeUsbSetOtherReceivers(int count) {
  FakeDevice::Instance().SetOtherReceivers(count);
}

void FakeUsbRestartAfter(uint32_t command, int occurrence, int returnMs) {
  FakeDevice::Instance().RestartAfter(command, occurrence, returnMs);
}

// Returns the number of violations even when the text is cut to fit: with a size of 10, nine
// characters and the closing zero are written. A null buffer or a size of 0 only asks for the
// number.
int FakeUsbViolations(char* buffer, size_t size) {
  const auto violations = FakeDevice::Instance().Violations();
  std::string text;
  for (const auto& line : violations) text += line + "\n";
  if (buffer != nullptr && size > 0) {
    const size_t count = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
  }
  return static_cast<int>(violations.size());
}

void FakeUsbClearViolations(void) {
  FakeDevice::Instance().ClearViolations();
}

int FakeUsbTurbo(void) {
  return FakeDevice::Instance().Turbo();
}

int FakeUsbInTransfer(void) {
  return FakeDevice::Instance().InTransfer();
}

int FakeUsbCount(uint32_t command) {
  return FakeDevice::Instance().Count(command);
}

}  // extern "C"
