#pragma once
// A package folder with the USB library's test copy over the fake receiver installed as
// "XP.DLL", the fake's control functions from that copy, and helpers for whole runs.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "TestEnvironment.h"

struct TFakeUsbControl {
  int (*SetDisk)(const char*) = nullptr;
  void (*SetCapacityKiB)(uint64_t) = nullptr;
  int (*SetQuirk)(const char*) = nullptr;
  int (*Plug)() = nullptr;
  void (*Unplug)() = nullptr;
  int (*Violations)(char*, size_t) = nullptr;
  void (*ClearViolations)() = nullptr;
  int (*Turbo)() = nullptr;
  int (*InTransfer)() = nullptr;
  int (*Count)(uint32_t) = nullptr;
};

class TFakeUsbTest : public TRunTest {
 protected:
  // timeoutPercent scales every time-out of the library and every delay of the fake alike.
  explicit TFakeUsbTest(int timeoutPercent = 10) : timeoutPercent_(timeoutPercent) {}
  void SetUp() override;
  void TearDown() override;

  // Runs the script in a package set to USB mode without set-up screens.
  void Run(const std::string& script);
  bool Logged(const std::string& line) const;
  std::string Outcome() const;
  std::string Dump() const;
  std::string ViolationText() const;
  std::filesystem::path OnDisk(const std::string& relative) const { return disk / relative; }
  void DiskFile(const std::string& relative, const std::string& content);
  static std::string Read(const std::filesystem::path& path);
  // The file holds exactly these bytes (told by size and first difference, not by dump).
  static ::testing::AssertionResult Holds(const std::filesystem::path& path,
                                          const std::string& content);
  // Bytes that differ from place to place, so that a misplaced block shows.
  static std::string Pattern(size_t size, unsigned seed);

  std::filesystem::path disk;
  // The field's shared lock of this test's library (STOWMASTER_USB_LOCK), in a folder of its own.
  std::filesystem::path lockPath;
  TFakeUsbControl fake;

 private:
  int timeoutPercent_;
  std::unique_ptr<ScratchFolder> lockFolder_;
};
