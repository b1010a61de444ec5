// Background transfers against the simulated receiver: contents, progress, end notices, and what
// is left behind when a transfer fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <random>
#include <thread>

#include "FileTransfer.h"
#include "SimEngineFixture.h"

namespace fs = std::filesystem;
using stowmaster::usb::kFileChunk;

namespace {

// The bytes depend on the seed alone, since the standard fixes the sequence of mt19937, so a
// failing run repeats with the same data.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string data(size, '\0');
  for (char& c : data) c = static_cast<char>(random());
  return data;
}

// Counts the direct entries, subfolders among them, without descending.
size_t FilesIn(const fs::path& folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

}  // namespace

using TransferTest = SimEngineTest;

TEST_F(TransferTest, FilesGoUpAndComeBackEqual) {
  Connect();
  // The sizes sit around the chunk limit: nothing, one byte, exactly one chunk and one byte more,
  // then 50 MiB.
  const std::array<size_t, 5> sizes{0, 1, kFileChunk, kFileChunk + 1, 50u << 20};
  for (size_t size : sizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::string content = RandomBytes(size, static_cast<unsigned>(size));
    const auto source = local_.Write("up.bin", content);

    EXPECT_EQ(Upload("\\ProgramFiles.bin", source), true);
    EXPECT_EQ(fs::file_size(disk_.Path() / "ProgramFiles.bin"), size);
    EXPECT_EQ(engine_->Percent(), 100);

    EXPECT_EQ(Download((local_.Path() / "down.bin").string(), "\\ProgramFiles.bin"), true);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing up to 50 MiB of binary data, as
    // EXPECT_EQ would.
    EXPECT_TRUE(local_.Read("down.bin") == content);
    EXPECT_EQ(engine_->Percent(), 100);
  }
  EXPECT_EQ(FilesIn(local_.Path()), 2u) << "no temporary file stays behind";
}

TEST_F(TransferTest, PercentRisesMonotonicallyTo100) {
  Connect();
  // The last check needs a sample strictly between 0 and 100, so the transfer must outlast some of
  // the loop's pauses of a millisecond; the rate is limited for that.
  sim_->SetRate(40u << 20);
  const auto source = local_.Write("big.bin", RandomBytes(4u << 20, 1));
  ASSERT_TRUE(engine_->StartUpload("\\big.bin", source.c_str(), window_.Handle(), 4000));
  std::vector<int> seen;
  // The cap ends the sampling after 100000 pauses, at least 100 seconds, should the transfer never
  // stop running.
  while (engine_->TransferRunning() && seen.size() < 100000) {
    seen.push_back(engine_->Percent());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The end notice is awaited before the last sample, so that seen.back() is the percentage of a
  // finished transfer and not one caught under way.
  ASSERT_EQ(Outcome(4000), true);
  seen.push_back(engine_->Percent());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 100);
  EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](int p) { return p > 0 && p < 100; }), 0);
}

TEST_F(TransferTest, UploadOntoAFolderFailsAndKeepsIt) {
  Connect();
  // The receiver folder has the name of the uploaded file and is not empty, so inside.txt would be
  // lost if the upload replaced the folder.
  disk_.Write("ProgramFiles/keep/inside.txt", "x");
  const auto source = local_.Write("keep", "data");
  EXPECT_EQ(Upload("\\ProgramFiles\\keep", source), false);
  EXPECT_TRUE(disk_.Exists("ProgramFiles/keep/inside.txt"));
}

TEST_F(TransferTest, UploadFailuresComeAsTheNotice) {
  Connect();
  const auto source = local_.Write("a.tap", "a");
  struct Case {
    const char* what;
    std::string receiverPath;
    std::string localPath;
  };
  const std::array<Case, 4> cases{{
      {"missing local file", "\\a.tap", (local_.Path() / "missing.tap").string()},
      {"local folder", "\\a.tap", local_.Path().string()},
      {"missing receiver folder", "\\NoSuchFolder\\a.tap", source.string()},
      {"path leaving the disk", "\\..\\a.tap", source.string()},
  }};
  for (const auto& [what, receiverPath, localPath] : cases) {
    EXPECT_EQ(Upload(receiverPath, localPath), false) << what;
  }
  // The last case would land beside the disk's folder, in its parent, if the .. were followed.
  EXPECT_FALSE(fs::exists(disk_.Path().parent_path() / "a.tap"));
  EXPECT_EQ(Upload("\\a.tap", source), true) << "the receiver still answers";
}

// The library writes into the file it is handed and makes none of its own beside it: the
// program hands it a temporary file, which takes its target's place only after a download that
// succeeded.
TEST_F(TransferTest, FailedDownloadEndsFailedAndMakesNoFileOfItsOwn) {
  Connect();
  disk_.Write("ProgramFiles/good.tap", "fresh");
  const std::string handed = local_.Write("handed.tmp", "").string();

  EXPECT_EQ(Download(handed, "\\ProgramFiles\\missing.tap"), false);
  // The fault is set after the first failure, so it meets the second download, whose three chunks
  // leave room for a break in the middle.
  sim_->SetFault(stowmaster::sim::SimFault::kRemoveDuringTransfer);
  disk_.Write("ProgramFiles/big.tap", RandomBytes(3 * kFileChunk, 3));
  EXPECT_EQ(Download(handed, "\\ProgramFiles\\big.tap"), false);
  EXPECT_EQ(FilesIn(local_.Path()), 1u) << "no file but the handed one";
}

// The program hands the path of the temporary file's descriptor, so that no name can be swapped
// under the download: the library writes that very file, from its start.
TEST_F(TransferTest, DownloadWritesTheFileOfAHandedDescriptor) {
  Connect();
  disk_.Write("ProgramFiles/new.tap", "new");
  // The old content is longer than the new, so writing without truncating would show: it would
  // leave "newger old content".
  const auto handed = local_.Write(".handed.tmp", "longer old content");
  // Opening the path under /proc/self/fd opens the file anew with its own access mode, so a
  // read-only descriptor does for a download that writes. It must stay open until Download
  // returns, or the path names nothing.
  const int fd = open(handed.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Download("/proc/self/fd/" + std::to_string(fd), "\\ProgramFiles\\new.tap"), true);
  close(fd);
  EXPECT_EQ(local_.Read(".handed.tmp"), "new");
  EXPECT_EQ(FilesIn(local_.Path()), 1u);
}

TEST_F(TransferTest, DownloadToAnUnwritablePlaceFailsWithTheNotice) {
  Connect();
  disk_.Write("f.tap", "data");
  fs::create_directory(local_.Path() / "locked");
  fs::permissions(local_.Path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const bool root = geteuid() == 0;  // root writes anywhere
  struct Case {
    const char* what;
    fs::path target;
    bool skip;
  };
  const std::array<Case, 3> cases{{
      {"missing folder", local_.Path() / "nowhere" / "f.tap", false},
      {"read-only folder", local_.Path() / "locked" / "f.tap", root},
      {"target is a folder", local_.Path() / "locked", false},
  }};
  for (const auto& [what, target, skip] : cases) {
    if (skip) continue;
    EXPECT_EQ(Download(target.string(), "\\f.tap"), false) << what;
  }
  EXPECT_TRUE(fs::is_directory(local_.Path() / "locked"));
  // The same receiver file into a writable folder succeeds, which pins the failures above on their
  // targets.
  EXPECT_EQ(Download((local_.Path() / "f.tap").string(), "\\f.tap"), true);
}

TEST_F(TransferTest, OneTransferAtATime) {
  Connect();
  sim_->SetRate(10u << 20);
  const auto source = local_.Write("a.bin", RandomBytes(1u << 20, 4));
  ASSERT_TRUE(engine_->StartUpload("\\a.bin", source.c_str(), window_.Handle(), 4000));
  EXPECT_FALSE(engine_->StartUpload("\\b.bin", source.c_str(), window_.Handle(), 4000));
  const uint8_t none = 0;
  EXPECT_FALSE(engine_->CommandSend(stowmaster::usb::kReady, &none, 0))
      << "the link belongs to the transfer";
  EXPECT_EQ(Outcome(4000), true);
  // Outcome has taken the notice of the first upload; the refused start must not have posted one
  // of its own.
  EXPECT_TRUE(window_.Pending().empty()) << "exactly one end notice";
}

TEST_F(TransferTest, CancelEndsTheTransferWithFailureAndTurboOff) {
  Connect();
  sim_->SetRate(4u << 20);
  const auto source = local_.Write("a.bin", RandomBytes(2u << 20, 5));
  ASSERT_TRUE(engine_->StartUpload("\\a.bin", source.c_str(), window_.Handle(), 4000));
  // The pause lets the upload get under way, and the rate limit keeps it from finishing before the
  // cancel.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(engine_->CancelRunningTransfer());
  EXPECT_EQ(Outcome(4000), false);
  EXPECT_FALSE(sim_->Turbo());
}

TEST_F(TransferTest, NotConnectedStartsNothing) {
  const auto source = local_.Write("a.tap", "a");
  EXPECT_FALSE(engine_->StartUpload("\\a.tap", source.c_str(), window_.Handle(), 4000));
  EXPECT_FALSE(engine_->StartDownload(source.c_str(), "\\a.tap", window_.Handle(), 4001));
  // A refused start is told by its return value alone, without an end notice under either number.
  EXPECT_TRUE(window_.Pending().empty());
}
