#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "ftp/FtpError.h"
#include "ftp/SafeFileWriter.h"

namespace {

std::size_t EntriesIn(const std::filesystem::path& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(SafeFileWriter, ReplacesTheTargetOnlyOnCommit) {
  ScratchFolder scratch;
  const std::string target = scratch.Write("good.tap", "old content").string();
  {
    TSafeFileWriter writer(target);
    writer.Write("new", 3);
    EXPECT_EQ(scratch.Read("good.tap"), "old content");  // not yet replaced
  }  // abandoned: the old file stays, the temporary file is gone
  EXPECT_EQ(scratch.Read("good.tap"), "old content");
  EXPECT_EQ(EntriesIn(scratch.Path()), 1u);

  TSafeFileWriter writer(target);
  writer.Write("new content", 11);
  writer.Commit();
  EXPECT_EQ(scratch.Read("good.tap"), "new content");
  EXPECT_EQ(EntriesIn(scratch.Path()), 1u);
}

// A download whose target is a link to a file elsewhere replaces the link; the file it pointed
// at stays byte for byte.
TEST(SafeFileWriter, ALinkAtTheTargetIsReplacedNeverWrittenThrough) {
  ScratchFolder scratch;
  const std::string outside = scratch.Write("outside.txt", "precious").string();
  const auto target = scratch.Path() / "good.tap";
  std::filesystem::create_symlink(outside, target);
  TSafeFileWriter writer(target.string());
  writer.Write("downloaded", 10);
  writer.Commit();
  EXPECT_FALSE(std::filesystem::is_symlink(target));
  EXPECT_EQ(scratch.Read("good.tap"), "downloaded");
  EXPECT_EQ(scratch.Read("outside.txt"), "precious");
  EXPECT_EQ(EntriesIn(scratch.Path()), 2u);
}

TEST(SafeFileWriter, FailsClearlyWhenTheFolderIsMissing) {
  ScratchFolder scratch;
  const std::string target = (scratch.Path() / "missing" / "x.tap").string();
  try {
    TSafeFileWriter writer(target);
    FAIL() << "no error";
  } catch (const EFtpError& e) {
    EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
  }
}

}  // namespace
