// The local file layer: script paths on a case-sensitive system, and copies that never leave a
// broken file where a good one stood.
#include "toolkit/LocalFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "ScratchFolder.h"
#include "toolkit/ReplacingFile.h"

namespace fs = std::filesystem;

namespace {

// Every test here runs with a scratch folder as its working directory, so the relative names given
// to the file functions resolve inside it and a result such as "Readme.txt" can be compared
// without a root.
class LocalFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    original = fs::current_path();
    fs::current_path(folder.Path());
  }
  void TearDown() override {
    // FullDiskKeepsTheOldFileAndLeavesNoTemporaryFile installs a writer that refers to a local
    // variable of its test body. That variable is gone by now, so the writer must not stay
    // installed for the next test.
    ResetLocalWriter();
    // The members are destroyed after TearDown, so the process has left the scratch folder before
    // its object goes.
    fs::current_path(original);
  }
  // Only the temporary files of a copy begin with "." here.
  bool LeftoverTemporaryFiles(const fs::path& where) const {
    // Looks at the direct entries only, so callers pass the very folder the copy was aimed at.
    for (const auto& entry : fs::directory_iterator(where))
      if (entry.path().filename().string().front() == '.') return true;
    return false;
  }

  ScratchFolder folder;
  fs::path original;
};

TEST_F(LocalFilesTest, ScriptPathsResolveWithBackslashesAndAnyLetterCase) {
  folder.Write("Source/Channel Guide/Guide.tap", "tap");
  folder.Write("Source/Caf\xC3\xA9/Cr\xC3\xA8me.tap", "tap");  // UTF-8, as an unpacked archive's
  const std::string root = folder.Path().string();
  const struct {
    std::string written;
    std::string expected;
  } cases[] = {
      {"Source\\Channel Guide\\Guide.tap", "Source/Channel Guide/Guide.tap"},
      {"source\\CHANNEL GUIDE\\guide.TAP", "Source/Channel Guide/Guide.tap"},
      {root + "/SOURCE\\channel guide/GUIDE.tap", root + "/Source/Channel Guide/Guide.tap"},
      // From the first part that exists in no case on, the rest stays as written.
      {"source\\New Folder\\New.ini", "Source/New Folder/New.ini"},
      // A script's 8-bit name that is no UTF-8 is read as Windows-1252.
      {"Source\\Caf\xE9\\cr\xE8me.TAP", "Source/Caf\xC3\xA9/Cr\xC3\xA8me.tap"},
      {"Source\\Caf\xC3\xA9\\Cr\xC3\xA8me.tap", "Source/Caf\xC3\xA9/Cr\xC3\xA8me.tap"},
  };
  for (const auto& [written, expected] : cases) {
    SCOPED_TRACE(written);
    EXPECT_EQ(NativeLocalPath(written).value_or("<none>"), expected);
  }
  EXPECT_TRUE(LocalFileExists("SOURCE\\channel guide\\guide.tap"));
  EXPECT_TRUE(LocalFolderExists("source\\channel guide\\"));
  EXPECT_FALSE(LocalFileExists("source\\channel guide"));
  EXPECT_FALSE(LocalFolderExists("source\\channel guide\\guide.tap"));
}

TEST_F(LocalFilesTest, ExactNameWinsOverAnotherCase) {
  folder.Write("Readme.txt", "upper");
  folder.Write("readme.txt", "lower");
  EXPECT_EQ(*NativeLocalPath("readme.txt"), "readme.txt");
  // No entry is spelled exactly like this and both match when case is ignored. 'R' (0x52) sorts
  // before 'r' (0x72), so Readme.txt is taken.
  EXPECT_EQ(*NativeLocalPath("README.TXT"), "Readme.txt");  // first in byte order
}

TEST_F(LocalFilesTest, DriveLetterPathsNameNoLocalFile) {
  // "C:" is a legal folder name on Linux. With a file really standing there, the refusals below
  // must come from the form of the path and not from a missing file.
  fs::create_directory("C:");
  folder.Write("C:/Temp/Example.ini", "a file a Linux user might have made");
  for (const std::string path : {"C:\\Temp\\Example.ini", "c:\\temp\\example.ini", ""}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(NativeLocalPath(path));
    EXPECT_FALSE(LocalFileExists(path));
    EXPECT_FALSE(CopyLocalFile("Source\\None.tap", path, false));
  }
}

TEST_F(LocalFilesTest, FolderAndFileOperationsKeepTheirLimits) {
  folder.Write("Full/Inside.txt", "x");
  folder.Write("Plain.txt", "x");
  EXPECT_TRUE(MakeLocalFolder("Made"));
  EXPECT_FALSE(MakeLocalFolder("Missing\\Child"));  // one level only
  EXPECT_FALSE(MakeLocalFolder("Plain.txt"));
  EXPECT_FALSE(RemoveLocalFolder("Full"));  // not empty
  EXPECT_FALSE(RemoveLocalFolder("Plain.txt"));
  // The folder was made as "Made", so removal resolves letter case too.
  EXPECT_TRUE(RemoveLocalFolder("MADE"));
  EXPECT_FALSE(DeleteLocalFile("Full"));  // a folder is never deleted as a file
  EXPECT_TRUE(DeleteLocalFile("plain.TXT"));
  EXPECT_FALSE(fs::exists("Plain.txt"));
  // The file is already gone, and deleting nothing counts as a failure.
  EXPECT_FALSE(DeleteLocalFile("Plain.txt"));
}

TEST_F(LocalFilesTest, CopyReplacesOrKeepsTheTarget) {
  folder.Write("New.ini", "new settings");
  folder.Write("Old.ini", "old settings");
  // With true as the last argument an existing target is kept and the copy reports false; with
  // false it is replaced. When there is no target, true still copies, as Fresh.ini shows below.
  EXPECT_FALSE(CopyLocalFile("New.ini", "Old.ini", true));
  EXPECT_EQ(folder.Read("Old.ini"), "old settings");
  EXPECT_TRUE(CopyLocalFile("new.INI", "old.ini", false));  // the existing file, any case
  // Read under the original spelling: had the copy made a second file "old.ini" beside it, this
  // one would still hold the old settings.
  EXPECT_EQ(folder.Read("Old.ini"), "new settings");
  EXPECT_TRUE(CopyLocalFile("New.ini", "Fresh.ini", true));
  EXPECT_EQ(folder.Read("Fresh.ini"), "new settings");
  EXPECT_FALSE(LeftoverTemporaryFiles(folder.Path()));
}

TEST_F(LocalFilesTest, BadCopiesLeaveTheTargetAsItWas) {
  folder.Write("Good.tap", "good");
  folder.Write("Blocker", "a file where a folder should be");
  fs::create_directory("AFolder");
  EXPECT_FALSE(CopyLocalFile("Missing.tap", "Good.tap", false));
  // Opening this file succeeds but reading from address 0 fails, so the error comes only after the
  // source has been opened.
  EXPECT_FALSE(CopyLocalFile("/proc/self/mem", "Good.tap", false));  // a file no read succeeds on
  EXPECT_FALSE(CopyLocalFile("AFolder", "Copy.tap", false));         // the source is a folder
  EXPECT_FALSE(CopyLocalFile("Good.tap", "AFolder", false));         // the target is a folder
  EXPECT_FALSE(CopyLocalFile("Good.tap", "Blocker\\X.tap", false));  // its folder is a file
  EXPECT_FALSE(CopyLocalFile("Good.tap", "Nowhere\\X.tap", false));
  EXPECT_EQ(folder.Read("Good.tap"), "good");
  EXPECT_TRUE(fs::is_directory("AFolder"));
  EXPECT_FALSE(LeftoverTemporaryFiles(folder.Path()));
}

TEST_F(LocalFilesTest, UnreadableSourceIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  folder.Write("Secret.tap", "secret");
  folder.Write("Target.tap", "target");
  // Mode 0 takes the read right even from the owner, so it has to come after the file is written.
  chmod("Secret.tap", 0);
  EXPECT_FALSE(CopyLocalFile("Secret.tap", "Target.tap", false));
  EXPECT_EQ(folder.Read("Target.tap"), "target");
  EXPECT_FALSE(LeftoverTemporaryFiles(folder.Path()));
}

TEST_F(LocalFilesTest, FullDiskKeepsTheOldFileAndLeavesNoTemporaryFile) {
  // Three times what the writer below lets through, so this copy cannot finish.
  const std::string big(300 * 1024, 'x');
  folder.Write("Big.tap", big);
  folder.Write("Installed.tap", "the version that works");
  std::size_t written = 0;
  // Takes the place of write(2) and keeps its contract: the count written, or -1 with errno set.
  // Pieces that fit really reach the file. If the pieces were 64 KiB, the first would bring the
  // total to 65536, and the second would need 131072, over the limit of 102400, and fail.
  SetLocalWriter([&written](int fd, const void* data, std::size_t size) -> ssize_t {
    if (written + size > 100 * 1024) {
      errno = ENOSPC;
      return -1;
    }
    written += size;
    return ::write(fd, data, size);
  });
  EXPECT_FALSE(CopyLocalFile("Big.tap", "Installed.tap", false));
  EXPECT_EQ(folder.Read("Installed.tap"), "the version that works");
  EXPECT_FALSE(LeftoverTemporaryFiles(folder.Path()));
  // The same copy with the normal writer must now succeed, which shows that the failed attempt
  // left nothing in its way.
  ResetLocalWriter();
  EXPECT_TRUE(CopyLocalFile("Big.tap", "Installed.tap", false));
  EXPECT_EQ(folder.Read("Installed.tap"), big);
}

// The one routine that puts a file in place, by what stands at the target and whether it may be
// replaced. A link is replaced, or kept, never followed; an abandoned file leaves nothing.
TEST_F(LocalFilesTest, AReplacingFileTakesThePlaceOnlyWhenCommittedAndAllowed) {
  enum class TAt { kNothing, kFile, kLink, kFolder };
  const struct {
    TAt at;
    TPlacing placing;
    bool commits;
  } cases[] = {
      {TAt::kNothing, TPlacing::kReplace, true}, {TAt::kNothing, TPlacing::kKeepExisting, true},
      {TAt::kFile, TPlacing::kReplace, true},    {TAt::kFile, TPlacing::kKeepExisting, false},
      {TAt::kLink, TPlacing::kReplace, true},    {TAt::kLink, TPlacing::kKeepExisting, false},
      {TAt::kFolder, TPlacing::kReplace, false}, {TAt::kFolder, TPlacing::kKeepExisting, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.at) * 2 + static_cast<int>(c.placing));
    ScratchFolder scratch;
    const fs::path target = scratch.Path() / "Settings.ini";
    const std::string outside = scratch.Write("outside.txt", "precious").string();
    if (c.at == TAt::kFile) scratch.Write("Settings.ini", "old");
    if (c.at == TAt::kLink) fs::create_symlink(outside, target);
    if (c.at == TAt::kFolder) fs::create_directory(target);
    {
      TReplacingFile abandoned(target.string(), c.placing);
      ASSERT_TRUE(abandoned.IsOpen());
      ASSERT_TRUE(abandoned.Write("half", 4));
    }
    EXPECT_FALSE(LeftoverTemporaryFiles(scratch.Path()));
    {
      TReplacingFile file(target.string(), c.placing);
      // A writer of its own reaches the temporary file through the path of its descriptor.
      std::ofstream(file.ProcPath(), std::ios::binary) << "new";
      EXPECT_EQ(file.Commit(), c.commits);
      if (!c.commits && c.placing == TPlacing::kKeepExisting) {
        EXPECT_EQ(file.Error(), EEXIST);
      }
    }
    if (c.commits) {
      EXPECT_EQ(scratch.Read("Settings.ini"), "new");
    }
    if (!c.commits && c.at == TAt::kFile) {
      EXPECT_EQ(scratch.Read("Settings.ini"), "old");
    }
    EXPECT_EQ(fs::is_symlink(target), c.at == TAt::kLink && !c.commits);
    EXPECT_EQ(fs::is_directory(target), c.at == TAt::kFolder);
    EXPECT_EQ(scratch.Read("outside.txt"), "precious");
    EXPECT_FALSE(LeftoverTemporaryFiles(scratch.Path()));
  }
  EXPECT_FALSE(TReplacingFile((folder.Path() / "Missing/Settings.ini").string()).IsOpen());

  // A replaced file keeps the access rights its user gave it.
  const auto kept = folder.Write("Kept.ini", "old");
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
  TReplacingFile file(kept.string());
  ASSERT_TRUE(file.Write("new", 3) && file.Commit());
  EXPECT_EQ(folder.Read("Kept.ini"), "new");
  EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(LocalFilesTest, FindsPlainFilesByPatternInNameOrder) {
  // On Linux "a\\b.tap" is one file name that contains a backslash. It is left out of the results,
  // as are the hidden file and the folder whose name matches the pattern.
  for (const char* name : {"b.tap", "A.TAP", "c.tap", "notes.txt", ".hidden.tap", "a\\b.tap"})
    folder.Write(std::string("Source/") + name, "x");
  fs::create_directory("Source/folder.tap");
  EXPECT_EQ(FindLocalFiles("source", "*.tap", 50),
            (std::vector<std::string>{"A.TAP", "b.tap", "c.tap"}));
  // The limit cuts the sorted list, so c.tap is dropped whatever order the folder is read in.
  EXPECT_EQ(FindLocalFiles("Source", "?.tap", 2), (std::vector<std::string>{"A.TAP", "b.tap"}));
  // The four are A.TAP, b.tap, c.tap and notes.txt.
  EXPECT_EQ(FindLocalFiles("Source", "*.*", 50).size(), 4u);
  EXPECT_TRUE(FindLocalFiles("Nowhere", "*.tap", 50).empty());
}

TEST(LocalSeparators, EitherSlashSplitsALocalPath) {
  // "/pkg/" fills positions 0 to 4 and "Source" 5 to 10, so the separator is at 11 whichever slash
  // it is.
  EXPECT_EQ(LastLocalSeparator("/pkg/Source\\New.tfd"), 11u);
  EXPECT_EQ(LastLocalSeparator("/pkg/Source/New.tfd"), 11u);
  EXPECT_EQ(LastLocalSeparator("New.tfd"), std::string::npos);
}

}  // namespace
