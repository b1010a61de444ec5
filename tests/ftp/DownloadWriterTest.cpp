#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "ScratchFolder.h"
#include "ftp/DownloadWriter.h"
#include "ftp/FtpError.h"

namespace {

std::size_t EntriesIn(const std::filesystem::path& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// A download goes into the file it is handed, from its start, and into no other: the caller's
// temporary file, reached through its descriptor's path.
TEST(DownloadWriter, WritesTheHandedFileFromItsStart) {
  ScratchFolder scratch;
  const std::string handed = scratch.Write(".handed.tmp", "longer old content").string();
  const int fd = open(handed.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    TDownloadWriter writer("/proc/self/fd/" + std::to_string(fd));
    writer.Write("new ", 4);
    writer.Write("content", 7);
    writer.Commit();
  }
  close(fd);
  EXPECT_EQ(scratch.Read(".handed.tmp"), "new content");
  EXPECT_EQ(EntriesIn(scratch.Path()), 1u);
}

TEST(DownloadWriter, FailsClearlyWhenTheFolderIsMissing) {
  ScratchFolder scratch;
  const std::string target = (scratch.Path() / "missing" / "x.tap").string();
  try {
    TDownloadWriter writer(target);
    FAIL() << "no error";
  } catch (const EFtpError& e) {
    EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
  }
}

}  // namespace
