// Turbo over a whole install against the fake receiver: only for a file of at least 1 MiB, never
// while \DataFiles shows a recording of the last day, never when \DataFiles cannot be listed,
// and off again after a transfer that was cut short.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "FakeUsbTestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kTurbo = 0x0102;
// The connect step's TURBO off, which every run sends once.
constexpr int kConnectTurbo = 1;
constexpr size_t kMiB = 1024 * 1024;

enum class DataFiles { kMissing, kEmpty, kRecordingOfToday, kRecordingOfTwoDaysAgo };

struct TurboCase {
  const char* what;
  size_t size;
  bool download;
  DataFiles dataFiles;
  bool turbo;
};

class TurboInstallTest : public TFakeUsbTest, public ::testing::WithParamInterface<TurboCase> {
 protected:
  void PlantDataFiles(DataFiles kind) {
    if (kind == DataFiles::kMissing) return;
    fs::create_directories(OnDisk("DataFiles"));
    if (kind == DataFiles::kEmpty) return;
    DiskFile("DataFiles/Evening News.rec", "");
    if (kind == DataFiles::kRecordingOfTwoDaysAgo)
      fs::last_write_time(OnDisk("DataFiles/Evening News.rec"),
                          fs::file_time_type::clock::now() - std::chrono::hours(48));
  }
};

TEST_P(TurboInstallTest, TurboGoesOnlyWhereItPaysAndIsSafe) {
  const TurboCase& c = GetParam();
  const std::string content = Pattern(c.size, 3);
  PlantDataFiles(c.dataFiles);
  if (c.download) {
    DiskFile("ProgramFiles/File.bin", content);
  } else {
    PackageFile("Source/File.bin", content);
  }
  ASSERT_TRUE(fake.Plug());
  Run(c.download ? "CopyFile: #:\\ProgramFiles\\File.bin to Back.bin\r\n"
                 : "CopyFile: File.bin to \\ProgramFiles\\\r\n");
  EXPECT_TRUE(
      Holds(c.download ? package->Path() / "Back.bin" : OnDisk("ProgramFiles/File.bin"), content));
  EXPECT_EQ(fake.Count(kTurbo), kConnectTurbo + (c.turbo ? 2 : 0)) << "on and off, or neither";
  EXPECT_FALSE(fake.Turbo());
  EXPECT_EQ(Outcome(), "All done");
  EXPECT_EQ(ViolationText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, TurboInstallTest,
    ::testing::Values(
        TurboCase{"small_tap", 34, false, DataFiles::kEmpty, false},
        TurboCase{"just_under_1_MiB", kMiB - 1, false, DataFiles::kEmpty, false},
        TurboCase{"upload_of_2_MiB", 2 * kMiB, false, DataFiles::kEmpty, true},
        TurboCase{"download_of_2_MiB", 2 * kMiB, true, DataFiles::kEmpty, true},
        TurboCase{"recording_of_today", 2 * kMiB, false, DataFiles::kRecordingOfToday, false},
        TurboCase{"recording_of_today_download", 2 * kMiB, true, DataFiles::kRecordingOfToday,
                  false},
        TurboCase{"old_recording", 2 * kMiB, false, DataFiles::kRecordingOfTwoDaysAgo, true},
        TurboCase{"no_DataFiles_folder", 2 * kMiB, false, DataFiles::kMissing, false}),
    [](const auto& info) { return std::string(info.param.what); });

// A transfer cut short by a reply that never came is cancelled, and turbo goes off after it.
class TurboCutTest : public TFakeUsbTest {};

TEST_F(TurboCutTest, TurboIsOffAgainAfterACut) {
  fs::create_directories(OnDisk("DataFiles"));
  PackageFile("Source/File.bin", Pattern(2 * kMiB, 4));
  ASSERT_TRUE(fake.SetQuirk("no-reply-once"));
  ASSERT_TRUE(fake.Plug());
  Run("CopyFile: File.bin to \\ProgramFiles\\\r\n");
  EXPECT_TRUE(Logged("Failure during copy of \"File.bin\" to \"#:\\ProgramFiles\\File.bin\""));
  EXPECT_GE(fake.Count(0x0003), 1) << "the transfer was cancelled";
  EXPECT_EQ(fake.Count(kTurbo), kConnectTurbo + 2);
  EXPECT_FALSE(fake.Turbo());
  EXPECT_FALSE(fake.InTransfer());
}

}  // namespace
