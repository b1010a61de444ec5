// A package archive judged and unpacked in the process: the entry rules, the package root, the
// names as stored, the limits, and the private folder the copy goes into.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ScratchFolder.h"
#include "ZipWriter.h"
#include "app/ArchiveEntryRules.h"
#include "app/ArchivePackage.h"
#include "app/PackageArchive.h"
#include "app/PrivateFolder.h"
#include "receiver/ReceiverRunState.h"
#include "settings/FallbackFolders.h"
#include "settings/LogFile.h"

namespace fs = std::filesystem;

namespace {

// Builds the record that the rules judge without writing an archive. The flags for a NUL and for
// encryption keep their defaults, so a test that needs one sets it afterwards.
TArchiveEntry Entry(const std::string& name, TArchiveEntryKind kind = TArchiveEntryKind::File) {
  TArchiveEntry entry;
  entry.Name = name;
  entry.Kind = kind;
  return entry;
}

// Bytes that deflate hardly packs, as a TAP's code.
std::string Noise(std::size_t size) {
  std::string data(size, '\0');
  // The fixed start value makes two calls of the same size give the same bytes, so the unpacking
  // test can call Noise again for the expected content instead of keeping it.
  std::uint32_t state = 12345;
  // The unsigned state wraps at 32 bits, and the shift takes its top byte. The low byte of such a
  // generator repeats after at most 256 steps, which deflate would pack well.
  for (char& c : data) c = static_cast<char>((state = state * 1103515245 + 12345) >> 24);
  return data;
}

// Lists files and folders relative to the folder, a folder with a slash at its end so that it
// cannot be taken for a file of the same name.
std::vector<std::string> FilesUnder(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    found.push_back(fs::relative(entry.path(), folder).string() +
                    (entry.is_directory() ? "/" : ""));
  // The iterator gives no fixed order, so the list is sorted before it is compared. The order is
  // by byte: capitals come before small letters, and bytes from 0x80 up come last.
  std::sort(found.begin(), found.end());
  return found;
}

// One variable set for the test, put back when it ends.
class TVariable {
 public:
  TVariable(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv, which may change or free the text that getenv points
    // to.
    if (const char* old = std::getenv(name)) saved_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  // A variable that was unset is removed again rather than set to "", since code reading it can
  // tell the two apart.
  ~TVariable() {
    if (had_)
      setenv(name_, saved_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::string saved_;
  bool had_ = false;
};

}  // namespace

TEST(ArchiveEntryRules, NamesAndKindsThatCouldReachOutsideThePackageAreRefused) {
  TArchiveEntry withNul = Entry("Top/a.tap");
  // The flag alone carries this fact. The name in the record is an ordinary one, so a refusal can
  // come only from the flag.
  withNul.NameHoldsNul = true;
  TArchiveEntry encrypted = Entry("Top/a.tap");
  encrypted.Encrypted = true;
  // An empty refusal means that the entry is taken. The accepted "Top/./a..b.tap" shows that ".."
  // counts only as a whole path part, and the backslash rows show that both separators split a
  // name into parts.
  const struct {
    TArchiveEntry Entry;
    std::string Refusal;
  } cases[] = {
      {Entry("Top/Source/a.tap"), ""},
      {Entry("Top\\Source\\a.tap"), ""},
      {Entry("Top/./a..b.tap"), ""},
      {Entry("Top/Source/", TArchiveEntryKind::Folder), ""},
      {Entry("/etc/cron.d/x"), "its name is absolute"},
      {Entry("\\Windows\\x.dll"), "its name is absolute"},
      {Entry("Top/../../x"), "its name holds \"..\""},
      {Entry("Top\\..\\..\\.bashrc"), "its name holds \"..\""},
      {Entry(".."), "its name holds \"..\""},
      {Entry("C:\\autoexec.bat"), "its name holds a drive letter"},
      {Entry("c:x"), "its name holds a drive letter"},
      {Entry("Top/D:/x"), "its name holds a drive letter"},
      {withNul, "its name holds a NUL"},
      {Entry("./"), "it has no name inside the archive"},
      {Entry("Top/passwd", TArchiveEntryKind::Link), "it is a link"},
      {Entry("Top/other", TArchiveEntryKind::HardLink), "it is a hard link"},
      {Entry("Top/sda", TArchiveEntryKind::Device), "it is a device"},
      {Entry("Top/pipe", TArchiveEntryKind::Fifo), "it is a FIFO"},
      {Entry("Top/socket", TArchiveEntryKind::Socket), "it is a socket"},
      {encrypted, "it is encrypted"},
  };
  for (const auto& c : cases) EXPECT_EQ(EntryRefusal(c.Entry), c.Refusal) << c.Entry.Name;
  // Backslashes become slashes, the doubled separator shrinks to one, and the one at the end is
  // dropped.
  EXPECT_EQ(ArchiveEntryPath("Top\\Source\\\\a.tap/"), "Top/Source/a.tap");
}

TEST(ArchiveEntryRules, AnEntryMayUnpackToAThousandTimesItsPackedSizeAndNoMore) {
  const TArchiveLimits limits;
  // With 1000 packed bytes the bound is 1000 * 1000 = 1000000, which is still allowed, while one
  // byte more is refused. A packed size of 0 is treated like 1, so 1000 passes and 1001 does not.
  // The last row unpacks to only about twice its packed size, so the total limit must refuse it.
  const struct {
    std::uint64_t Unpacked, Packed;
    std::string Refusal;
  } cases[] = {
      {1000000, 1000, ""},
      {1000001, 1000, "it unpacks to more than 1000 times its packed size"},
      {1000, 0, ""},
      {1001, 0, "it unpacks to more than 1000 times its packed size"},
      {(2ull << 30) + 1, 1ull << 30, "it unpacks to more than 2 GiB"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SizeRefusal(c.Unpacked, c.Packed, limits), c.Refusal) << c.Unpacked;
}

class PackageArchiveTest : public ::testing::Test {
 protected:
  // Opens the archive made of the entries; the refusal, "" when it was taken.
  std::string Open(const std::vector<TZipEntry>& entries, TArchiveLimits limits = {}) {
    // Goes through a real file, so the tests cover reading the archive as well as judging it.
    WriteZip(path, entries);
    // A new object for each call keeps the root, counts and limits of an earlier table row out of
    // the next one.
    archive = std::make_unique<TPackageArchive>(limits);
    std::string refusal;
    return archive->Open(path.string(), refusal) ? "" : refusal;
  }
  // Unpacks into a fresh folder; the refusal, "" when done.
  std::string Unpack() {
    // The target must exist before UnpackRoot is called here. Open has to come first, as it
    // creates the archive object that this method uses.
    fs::create_directories(target);
    std::string refusal;
    return archive->UnpackRoot(target.string(), refusal) ? "" : refusal;
  }

  // Members are built in this order, and both paths are made from scratch, so it has to stand
  // first. Destruction runs backwards, so the archive object goes before the folder that holds its
  // file.
  ScratchFolder scratch;
  const fs::path path = scratch.Path() / "Package.zip";
  const fs::path target = scratch.Path() / "unpacked";
  std::unique_ptr<TPackageArchive> archive;
};

TEST_F(PackageArchiveTest, ThePackageRootIsTheTopOrItsOneTopFolderThatHoldsTheScript) {
  const TZipEntry script = TZipEntry::File("Stowmaster.cfg", "Title: x\r\n");
  // A script at the top wins in any letter case, even when a folder holds one too, and gives the
  // root "". Otherwise exactly one top folder must hold it: none is refused, two are refused with
  // both names, and a script two levels down, as in A/B, does not count. The __MACOSX folder holds
  // no script and so does not compete.
  const struct {
    std::vector<std::string> Names;
    std::string Root;  // or the refusal
  } cases[] = {
      {{"Stowmaster.cfg", "Source/a.tap"}, ""},
      {{"STOWMASTER.CFG", "Other/Stowmaster.cfg"}, ""},
      {{"Top/Stowmaster.cfg", "Top/Source/a.tap", "__MACOSX/Top/._a.tap"}, "Top/"},
      {{"Top\\stowmaster.cfg", "Top\\Source\\a.tap"}, "Top/"},
      {{"Top/Source/a.tap"}, "it holds no Stowmaster.cfg, neither at its top nor in a top folder"},
      {{"A/B/Stowmaster.cfg"},
       "it holds no Stowmaster.cfg, neither at its top nor in a top folder"},
      {{"One/Stowmaster.cfg", "Two/Stowmaster.cfg"},
       "several top folders hold a Stowmaster.cfg (One, Two), so it is not clear which package "
       "is meant"},
  };
  for (const auto& c : cases) {
    std::vector<TZipEntry> entries;
    for (const std::string& name : c.Names) {
      // Every entry gets the script's content, since the choice of the root goes by names.
      TZipEntry entry = script;
      entry.Name = name;
      entries.push_back(entry);
    }
    const std::string refusal = Open(entries);
    // A root of "" is a valid answer, so the refusal decides which of the two strings is compared.
    EXPECT_EQ(refusal.empty() ? archive->Root() : refusal, c.Root) << c.Names.front();
  }
}

TEST_F(PackageArchiveTest, OnlyTheRootIsUnpackedWithNamesAsUtf8AndBackslashesAsFolders) {
  TZipEntry utf8 = TZipEntry::File("Top/Source/\xE6\x97\xA5.tap", "sun");
  // The flag says that the name is UTF-8 already, so its bytes must arrive unchanged. The name
  // without the flag below is converted instead: its single byte 0x82 comes out as the two bytes
  // C3 A9.
  utf8.Utf8Flag = true;
  TZipEntry packed = TZipEntry::File("Top/Source/big.bin", Noise(100000));
  packed.Deflate = true;
  ASSERT_EQ(Open({TZipEntry::Folder("Top/"), TZipEntry::File("Top/Stowmaster.cfg", "Title: x\r\n"),
                  // "é" in CP437, without the UTF-8 flag, as the DOS and Windows tools store it
                  TZipEntry::File("Top/Source/Caf\x82.tap", "cafe"), utf8, packed,
                  TZipEntry::File("Top\\Settings\\a.ini", "[a]"),
                  TZipEntry::File("Elsewhere/b.txt", "not the package's")}),
            "");
  // The five are the script, the three files in Source and a.ini. The folder entry "Top/" and the
  // file under Elsewhere are not counted.
  EXPECT_EQ(archive->RootEntries(), 5u);
  // These are unpacked sizes in the order of the entries: "Title: x" with its line end is 10
  // bytes, and the deflated file counts with its full 100000.
  EXPECT_EQ(archive->RootBytes(), 10u + 4 + 3 + 100000 + 3);
  ASSERT_EQ(Unpack(), "");
  // The prefix "Top/" is gone from the names. Settings has no folder entry of its own, so
  // unpacking has to create it for the file inside.
  EXPECT_THAT(
      FilesUnder(target),
      ::testing::ElementsAre("Settings/", "Settings/a.ini", "Source/", "Source/Caf\xC3\xA9.tap",
                             "Source/big.bin", "Source/\xE6\x97\xA5.tap", "Stowmaster.cfg"));
  std::ifstream in(target / "Source/big.bin", std::ios::binary);
  // Compares the whole content, which shows that the deflated entry came back byte for byte.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), Noise(100000));
}

TEST_F(PackageArchiveTest, TheLimitsAndTheDirectoryAreHeldBeforeAndWhileUnpacking) {
  const TZipEntry script = TZipEntry::File("Stowmaster.cfg", "Title: x\r\n");
  TZipEntry lying = TZipEntry::File("Source/a.tap", std::string(5000, 'a'));
  // The directory declares 10 bytes for 5000. Open sees only the declared size and takes the
  // archive, so the excess has to be noticed while the data is written.
  lying.DeclaredSize = 10;
  TZipEntry twice = TZipEntry::File("Source/a.tap", "2");
  // Deflate reaches at most about 1032 to 1, so only a long run of equal bytes gets past the bound
  // of 1000. At 8 MiB the fixed cost of the packed stream no longer pulls the ratio below it.
  TZipEntry bomb = TZipEntry::File("Source/zeros.bin", std::string(8 << 20, '\0'));
  bomb.Deflate = true;
  // With these limits the fourth entry, "c", is one too many. In the row for the total, 10 +
  // 600000 fits into 1048576 bytes, but another 600000 makes 1200010, so the refusal names "b",
  // the entry that crosses the limit.
  TArchiveLimits small;
  small.MaxEntries = 3;
  small.MaxUnpacked = 1 << 20;
  const struct {
    const char* What;
    std::vector<TZipEntry> Entries;
    TArchiveLimits Limits;
    std::string OpenRefusal, UnpackRefusal;
  } cases[] = {
      {"entries",
       {script, TZipEntry::File("a", ""), TZipEntry::File("b", ""), TZipEntry::File("c", "")},
       small,
       "c: the archive holds more than 3 entries",
       ""},
      {"total",
       {script, TZipEntry::File("a", std::string(600000, 'a')),
        TZipEntry::File("b", std::string(600000, 'b'))},
       small,
       "b: the archive unpacks to more than 1 MiB",
       ""},
      {"bomb",
       {script, bomb},
       {},
       "Source/zeros.bin: it unpacks to more than 1000 times its packed size",
       ""},
      {"twice",
       {script, TZipEntry::File("Source/a.tap", "1"), twice},
       {},
       "Source/a.tap: it is in the archive twice",
       ""},
      {"a size that lies",
       {script, lying},
       {},
       "",
       "Source/a.tap: it unpacks to more than the archive's directory says"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Open(c.Entries, c.Limits), c.OpenRefusal);
    // A refused archive has nothing to unpack, so the row ends here.
    if (!c.OpenRefusal.empty()) continue;
    EXPECT_EQ(Unpack(), c.UnpackRefusal);
    // The next row must start without the files that this one wrote.
    fs::remove_all(target);
  }
}

TEST_F(PackageArchiveTest, ABrokenOrTruncatedArchiveIsRefusedBeforeAnythingIsWritten) {
  // A .zip keeps its directory at the end, so cutting the bytes in half loses it.
  const std::string good = ZipBytes({TZipEntry::File("Stowmaster.cfg", "Title: x\r\n"),
                                     TZipEntry::File("Source/a.tap", std::string(4000, 'a'))});
  const struct {
    const char* What;
    std::string Bytes;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"no archive at all", "Title: x\r\n"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // Open reads them.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.Bytes;
    TPackageArchive opened;
    std::string refusal;
    EXPECT_FALSE(opened.Open(path.string(), refusal)) << c.What;
    // The text in the parentheses is the cause and may differ from case to case, so only the fixed
    // beginning is compared.
    EXPECT_THAT(refusal, ::testing::StartsWith("it cannot be read as a .zip archive (")) << c.What;
  }
  // Damage inside an entry's data shows only while unpacking: the check value does not match.
  std::string damaged = good;
  // A run of 100 equal letters occurs only in the stored data, so neither a name nor the directory
  // is hit. The length stays the same and Open still succeeds.
  damaged[damaged.find(std::string(100, 'a')) + 50] = 'b';
  std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
  TPackageArchive opened;
  std::string refusal;
  ASSERT_TRUE(opened.Open(path.string(), refusal)) << refusal;
  fs::create_directories(target);
  EXPECT_FALSE(opened.UnpackRoot(target.string(), refusal));
  EXPECT_THAT(refusal, ::testing::StartsWith("Source/a.tap: the archive is damaged ("));
}

class PrivateFolderTest : public ::testing::Test {
 protected:
  // Both places where a private folder may go are scratch folders. They are declared before the
  // variables, so the environment is put back before the folders are removed.
  ScratchFolder runtime, temporary;
  TVariable runtimeVariable{"XDG_RUNTIME_DIR", runtime.Path().string()};
  TVariable temporaryVariable{"TMPDIR", temporary.Path().string()};
};

TEST_F(PrivateFolderTest, AnArchiveIsUnpackedIntoAFolderOfItsOwnThatGoesWithIt) {
  ScratchFolder packages;
  WriteZip(packages.Path() / "Good.zip", {TZipEntry::File("Top/Stowmaster.cfg", "Title: x\r\n")});
  std::string folder;
  {
    TUnpackedArchive unpacked;
    ASSERT_EQ(unpacked.Unpack((packages.Path() / "Good.zip").string()), "");
    // The path is copied out of the block, because the object and its folder end with it.
    folder = unpacked.Folder();
    // The runtime folder is preferred to the temporary one when the package fits there.
    EXPECT_EQ(fs::path(folder).parent_path(), runtime.Path());
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // The mask leaves the permission bits: the owner has full access and nobody else has any.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(unpacked.Root(), "Top/");
    EXPECT_TRUE(fs::exists(fs::path(folder) / "Stowmaster.cfg"));
  }
  EXPECT_FALSE(fs::exists(folder));

  // A refusal while unpacking leaves nothing behind either.
  TZipEntry lying = TZipEntry::File("Top/a.tap", std::string(5000, 'a'));
  lying.DeclaredSize = 10;
  WriteZip(packages.Path() / "Bad.zip", {TZipEntry::File("Top/Stowmaster.cfg", "x"), lying});
  TUnpackedArchive unpacked;
  const std::string bad = (packages.Path() / "Bad.zip").string();
  EXPECT_EQ(unpacked.Unpack(bad), "stowmaster: the package archive " + bad +
                                      " is refused: Top/a.tap: it unpacks to more than the "
                                      "archive's directory says");
  // The object is still alive here, so it is the failed Unpack that removed the folder and not the
  // destructor.
  EXPECT_TRUE(fs::is_empty(runtime.Path()));
}

TEST_F(PrivateFolderTest, APackageThatFitsNowhereIsRefusedInOneLine) {
  std::string problem;
  // 2^60 bytes are 2^40 MiB, more than the test machine's file systems have free. An empty result
  // means failure, with the reason in problem.
  EXPECT_EQ(MakePrivateFolder(1ull << 60, 1, problem), "");
  EXPECT_THAT(problem, ::testing::MatchesRegex("it needs [0-9]+ MiB to unpack, more than .* and "
                                               ".* have free"));
  EXPECT_THAT(problem, ::testing::HasSubstr(runtime.Path().string()));
  EXPECT_THAT(problem, ::testing::HasSubstr(temporary.Path().string()));
  EXPECT_TRUE(fs::is_empty(runtime.Path()));
  EXPECT_TRUE(fs::is_empty(temporary.Path()));
}

TEST_F(PrivateFolderTest, LeftoversOfEndedProcessesAreRemovedAndThoseOfRunningOnesStay) {
  // The child ends at once and yields a process number that was real but is no longer in use. It
  // calls _exit so that it does not run the test program's exit handlers.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  // Until it is waited for, an ended child still holds its number and would look like a running
  // process.
  waitpid(child, &status, 0);
  const fs::path ended =
      runtime.Path() / ("stowmaster-package-" + std::to_string(child) + "-aB3xYz");
  // Process 1 exists as long as the system or container runs, so this folder has a living owner.
  const fs::path running = temporary.Path() / "stowmaster-package-1-aB3xYz";
  // The name begins alike but has no process number, so it must not be taken for a leftover.
  const fs::path other = runtime.Path() / "stowmaster-packages";
  // The folders are not empty, so the removal has to take their contents as well.
  for (const fs::path& folder : {ended, running, other}) fs::create_directories(folder / "Source");
  std::ofstream(ended / "Source/a.tap") << "left";
  RemoveLeftoverPrivateFolders();
  EXPECT_FALSE(fs::exists(ended));
  EXPECT_TRUE(fs::exists(running));
  EXPECT_TRUE(fs::exists(other));
}

// An unpacked archive goes with the run: its log folder, the default or one the script names
// inside the package, is the same folder in the user's folder for the archive.
TEST(ArchiveOwnFiles, TheLogFolderMovesUnderTheUsersFolderForTheArchiveAndStaysInIt) {
  ScratchFolder state, unpacked, elsewhere;
  TVariable stateVariable("XDG_STATE_HOME", state.Path().string());
  const std::string appDir = unpacked.Path().string() + "/";
  // This is state of the whole process, so the test clears it and the archive setting at its end.
  ReceiverRun.AppDir = appDir;
  SetPackageArchive(appDir, "/home/u/Downloads/Guide.zip");
  const std::string user = FallbackStateFolder(appDir);
  // Searching backwards from position 0 tests whether the name starts with this text. The folder
  // ends in a slash, so the first parent_path() only takes that slash off.
  EXPECT_EQ(fs::path(user).parent_path().filename().string().rfind("Guide.zip-", 0), 0u) << user;
  EXPECT_EQ(fs::path(user).parent_path().parent_path(), state.Path() / "stowmaster/packages");
  const std::string outside = elsewhere.Path().string() + "/";
  // The package folder and "" both give the user's folder, and a folder inside the package keeps
  // its relative part. A path that climbs out with ".." falls back to the user's folder itself,
  // while an absolute folder elsewhere is used as it is.
  const struct {
    std::string Folder, InUse;
  } cases[] = {
      {appDir, user},
      {"", user},
      {"Logs\\", user + "Logs/"},
      {appDir + "Logs/Old", user + "Logs/Old/"},
      {"..\\..\\..\\etc\\", user},
      {outside, outside},
  };
  for (const auto& c : cases) EXPECT_EQ(LogFolderInUse(c.Folder), c.InUse) << c.Folder;
  // Nothing else made this folder, so asking for the log folder also creates it.
  EXPECT_TRUE(fs::is_directory(user + "Logs/Old"));
  EXPECT_FALSE(PackageFolderTakesOwnFiles(appDir));
  // Without an archive set, the same folder takes the program's own files again.
  SetPackageArchive("", "");
  EXPECT_TRUE(PackageFolderTakesOwnFiles(appDir));
  ReceiverRun.AppDir.clear();
}
