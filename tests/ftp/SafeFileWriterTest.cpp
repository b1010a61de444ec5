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
