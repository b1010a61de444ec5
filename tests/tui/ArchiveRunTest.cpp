// The real program given a package as users download it, a .zip: run over the receiver
// simulator as the same package unpacked by hand runs, hostile archives refused in one line
// with nothing written, the archive claimed against a second run, and the private copy gone
// after every controlled ending.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "ProgramRun.h"
#include "ZipWriter.h"

namespace fs = std::filesystem;

namespace {

// The CopyFile lines name the files without the "Source/" folder that PackageFiles puts them in.
// The targets are the folders that SetUp creates on the simulated disk.
const char* const kScript =
    "Title: Archive Run\r\nMsgTime: 0.05\r\nSuccessMsg: Installed from the archive\r\n"
    "CopyFile: Example.tap to \\ProgramFiles\\\r\n"
    "CopyFile: Example.ini to \\ProgramFiles\\Settings\\\r\n";

// The package as its author ships it: the Windows program and its libraries (plain-text
// stand-ins, which must never be run or loaded), the script, the files, the splash.
std::vector<std::pair<std::string, std::string>> PackageFiles() {
  return {
      {"Stowmaster.exe", "MZ stand-in for the Windows program\r\n"},
      {"XP.DLL", "MZ stand-in for the USB library\r\n"},
      {"Vista.DLL", "MZ stand-in for the USB library\r\n"},
      {"Stowmaster.cfg", kScript},
      {"Splash.jpg", ReadFile(fs::path(STOWMASTER_FIXTURES) / "splash-320x240.jpg")},
      {"Source/Example.tap", BinaryContent(70000)},
      {"Source/Example.ini", "[Example]\r\nColour=Blue\r\n"},
  };
}

// The folder entries come before the files in them. `top` is joined to the names as it is, so it
// has to end in a slash.
std::vector<TZipEntry> ArchiveOf(const std::vector<std::pair<std::string, std::string>>& files,
                                 const std::string& top = "Top/") {
  std::vector<TZipEntry> entries = {TZipEntry::Folder(top), TZipEntry::Folder(top + "Source/")};
  for (const auto& [name, content] : files) {
    TZipEntry entry = TZipEntry::File(top + name, content);
    entry.Deflate = true;
    entries.push_back(entry);
  }
  return entries;
}

class ArchiveRunTest : public TProgramRunTest {
 protected:
  void SetUp() override {
    TProgramRunTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it must be checked
    // here before its members are used.
    if (HasFatalFailure()) return;
    // Every user folder the program may write to is moved into a scratch folder, so the tests can
    // look for leftovers and leave the real user's files alone.
    environment.Set("HOME", (home.Path() / "home").string());
    environment.Set("XDG_CONFIG_HOME", (home.Path() / "config").string());
    environment.Set("XDG_STATE_HOME", (home.Path() / "state").string());
    environment.Set("XDG_RUNTIME_DIR", runtime.Path().string());
    environment.Set("TMPDIR", temporary.Path().string());
    fs::create_directories(disk.Path() / "ProgramFiles/Settings");
  }

  std::unique_ptr<TChildProcess> StartOn(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {program.string(), "--console"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The new child starts with empty output, so the position kept from an earlier child must not
    // carry over.
    driven = 0;
    return std::make_unique<TChildProcess>(argv);
  }

  // Runs to the closing prompt, closes with Enter; the exit status.
  int RunToTheEnd(const std::vector<std::string>& arguments) {
    auto child = StartOn(arguments);
    // A failure here does not stop the function: Enter is still sent and the wait is limited, and
    // a child that hangs gives -1, which fails the caller's check of the status.
    EXPECT_TRUE(Drive(*child)) << child->Output();
    child->Write("\n");
    const int status = child->Wait(60);
    output = child->Output();
    return status;
  }

  void UseSimulator() {
    environment.Set("STOWMASTER_USB_LIBRARY", STOWMASTER_RECEIVER_SIM);
    environment.Set("STOWMASTER_SIM_DISK", disk.Path().string());
  }

  // The one folder below a user folder's "stowmaster/packages/".
  fs::path KeyFolder(const char* kind) const {
    // With an error code a missing folder gives an empty iteration instead of an exception, so the
    // result is an empty path.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home.Path() / kind / "stowmaster/packages", ec))
      return entry.path();
    return {};
  }

  // The private folders of runs, under both places they may be made.
  std::vector<std::string> PrivateFolders() const {
    std::vector<std::string> found;
    for (const ScratchFolder* parent : {&runtime, &temporary})
      for (const auto& entry : fs::directory_iterator(parent->Path()))
        found.push_back(entry.path().string());
    return found;
  }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      // Dropping the carriage return lets lines compare equal whether they end in CRLF or LF.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  // A log's lines without its date line, each package folder's path read as {package}.
  std::vector<std::string> ComparableLog(const fs::path& file, const std::regex& folder) const {
    auto lines = Lines(ReadFile(file));
    // The date is the second line. The size check keeps erase from being called past the end of a
    // log that is shorter.
    if (lines.size() > 1) lines.erase(lines.begin() + 1);
    for (std::string& line : lines) line = std::regex_replace(line, folder, "{package}");
    return lines;
  }

  ScratchFolder archives, disk, runtime, temporary;
  std::string output;
};

}  // namespace

TEST_F(ArchiveRunTest, AnArchiveRunsAsTheSamePackageUnpackedByHandWithItsFilesInTheUsersFolders) {
  if (!fs::exists(STOWMASTER_RECEIVER_SIM)) GTEST_SKIP() << "needs the receiver simulator";
  UseSimulator();
  for (const auto& [name, content] : PackageFiles()) package.Write(name, content);
  // A run that got as far as its closing prompt ends with status 1 in these tests, even after a
  // successful install; refusals end with 2.
  ASSERT_EQ(RunToTheEnd({"--package", package.Path().string()}), 1) << output;
  // The package path becomes part of a pattern, so its special characters are escaped first: "a.b"
  // turns into "a\.b", and the dot then matches only a dot.
  const auto byHand =
      ComparableLog(package.Path() / "Archive Run_log.txt",
                    std::regex(std::regex_replace(package.Path().string(),
                                                  std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)")));
  // The first run's copies are removed, so the files checked at the end can only come from the
  // archive run.
  fs::remove_all(disk.Path() / "ProgramFiles");
  fs::create_directories(disk.Path() / "ProgramFiles/Settings");

  // On a read-only medium, as a download folder on a CD or a mounted image.
  const fs::path zip = archives.Path() / "Example Package.ZIP";
  WriteZip(zip, ArchiveOf(PackageFiles()));
  fs::permissions(zip, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string bytes = ReadFile(zip);
  const auto written = fs::last_write_time(zip);
  ASSERT_EQ(RunToTheEnd({zip.string()}), 1) << output;

  const fs::path state = KeyFolder("state"), config = KeyFolder("config");
  // rfind from position 0 is a test for a prefix: the folder's name starts with the archive's file
  // name and a dash. What follows is not checked, only that the state and config folders share it.
  EXPECT_EQ(state.filename().string().rfind("Example Package.ZIP-", 0), 0u) << state;
  EXPECT_EQ(config.filename(), state.filename());
  // The private copy's folder has a new name in each run: digits, a dash and six letters or
  // digits. A path such as ".../stowmaster-package-812-aB3xYz" is read as {package}, which makes
  // the two logs comparable.
  auto fromArchive = ComparableLog(
      state / "Archive Run_log.txt",
      std::regex(runtime.Path().string() + "/stowmaster-package-[0-9]+-[A-Za-z0-9]{6}"));
  // The same log, with the one line that says where the run's own files went.
  auto expected = byHand;
  // The extra line is expected just before the first script line is processed. If no such line
  // were found, it would be added at the end and the comparison would fail.
  const auto first = std::find_if(expected.begin(), expected.end(), [](const std::string& line) {
    return line.rfind("About to process line: ", 0) == 0;
  });
  expected.insert(first, "The package is an archive: the log goes to " + state.string() +
                             "/ and the settings to " + (config / "Stowmaster.ini").string());
  EXPECT_EQ(fromArchive, expected);
  EXPECT_THAT(fromArchive, ::testing::Contains("The package's own \"XP.DLL\" was not loaded: "
                                               "Stowmaster uses only its installed USB library"));

  EXPECT_EQ(ReadFile(disk.Path() / "ProgramFiles/Example.tap"), BinaryContent(70000));
  EXPECT_EQ(ReadFile(disk.Path() / "ProgramFiles/Settings/Example.ini"),
            "[Example]\r\nColour=Blue\r\n");
  EXPECT_THAT(ReadFile(config / "Stowmaster.ini"), ::testing::HasSubstr("Mode=0"));
  EXPECT_THAT(PrivateFolders(), ::testing::IsEmpty());
  // Same bytes, same time and no second file in the folder: the run neither changed the archive
  // nor left anything beside it.
  EXPECT_EQ(ReadFile(zip), bytes);
  EXPECT_EQ(fs::last_write_time(zip), written);
  EXPECT_EQ(std::distance(fs::directory_iterator(archives.Path()), {}), 1);
}

TEST_F(ArchiveRunTest, HostileArchivesAreRefusedInOneLineWithNothingWritten) {
  const TZipEntry script = TZipEntry::File("Top/Stowmaster.cfg", kScript);
  // Each bad entry travels with a valid script, so the refusal has to come from that entry and not
  // from a missing Stowmaster.cfg.
  const auto with = [&](TZipEntry entry) { return std::vector<TZipEntry>{script, entry}; };
  // Taking a std::string lets a name hold a NUL: the "nul" case passes its length, 9 characters,
  // the NUL and 11 more, which makes 21.
  const auto file = [](const std::string& name) { return TZipEntry::File(name, "x"); };
  const auto moded = [](const std::string& name, std::uint32_t mode, const std::string& data) {
    TZipEntry entry = TZipEntry::File(name, data);
    // The mode is a full Unix one with the file type in its high bits: 0120000 is a symbolic link,
    // 010000 a FIFO and 020000 a character device.
    entry.UnixMode = mode;
    return entry;
  };
  TZipEntry encrypted = file("Top/Source/Example.tap");
  encrypted.EncryptedFlag = true;
  TZipEntry huge = file("Top/Source/Huge.rec");
  // The entry really holds one byte but declares 3 GiB, so the limit of 2 GiB is tested against
  // the declared size without a large file.
  huge.DeclaredSize = 0xC0000000u;
  // 4 MiB of zeros deflate to little more than 4000 bytes. Deflate can reach about 1030 to 1, just
  // enough to pass the limit of 1000; less uniform data would not.
  TZipEntry bomb = TZipEntry::File("Top/Source/Example.tap", std::string(4 << 20, '\0'));
  bomb.Deflate = true;
  std::vector<TZipEntry> crowded = {script};
  // With the script as the first entry, "0" is the second and "9999" the 10001st, the first one
  // over the limit and so the one the refusal names.
  for (int i = 0; i < 10001; ++i) crowded.push_back(file("Top/Source/" + std::to_string(i)));
  // The "truncated" case keeps the first two thirds of this valid archive, which loses the central
  // directory a .zip has at its end.
  const std::string good = ZipBytes(ArchiveOf(PackageFiles()));

  const struct {
    const char* Name;
    std::vector<TZipEntry> Entries;
    std::string Bytes;  // in place of the entries
    // The expected text shows names as the program reports them: backslashes have become slashes,
    // and a name with a NUL ends at it.
    std::string Refusal;
  } cases[] = {
      {"absolute", with(file("/tmp/stowmaster-evil")), "",
       "/tmp/stowmaster-evil: its name is absolute"},
      {"windows-dotdot", with(file("Top\\..\\..\\evil.txt")), "",
       "Top/../../evil.txt: its name holds \"..\""},
      {"dotdot", with(file("Top/../../evil.txt")), "", "Top/../../evil.txt: its name holds \"..\""},
      {"drive", with(file("C:\\evil.txt")), "", "C:/evil.txt: its name holds a drive letter"},
      {"nul", with(file(std::string("Top/a.tap\0/../../evil", 21))), "",
       "Top/a.tap: its name holds a NUL"},
      {"link", with(moded("Top/passwd", 0120777, "/etc/passwd")), "", "Top/passwd: it is a link"},
      {"fifo", with(moded("Top/pipe", 010644, "")), "", "Top/pipe: it is a FIFO"},
      {"device", with(moded("Top/disk", 020644, "")), "", "Top/disk: it is a device"},
      {"crowded", crowded, "", "Top/Source/9999: the archive holds more than 10000 entries"},
      {"huge", with(huge), "", "Top/Source/Huge.rec: the archive unpacks to more than 2 GiB"},
      {"bomb", with(bomb), "",
       "Top/Source/Example.tap: it unpacks to more than 1000 times its packed size"},
      {"encrypted", with(encrypted), "", "Top/Source/Example.tap: it is encrypted"},
      {"truncated",
       {},
       good.substr(0, good.size() * 2 / 3),
       "it cannot be read as a .zip archive (Unrecognized archive format)"},
      {"no-script",
       {file("Top/Source/Example.tap")},
       "",
       "it holds no Stowmaster.cfg, neither at its top nor in a top folder"},
      {"two-packages",
       {script, TZipEntry::File("Other/Stowmaster.cfg", kScript)},
       "",
       "several top folders hold a Stowmaster.cfg (Other, Top), so it is not clear which package "
       "is meant"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path zip = archives.Path() / (std::string(c.Name) + ".zip");
    // No entries means that the case supplies raw bytes, which WriteZip could not produce.
    if (c.Entries.empty())
      std::ofstream(zip, std::ios::binary) << c.Bytes;
    else
      WriteZip(zip, c.Entries);
    auto child = StartOn({zip.string()});
    EXPECT_EQ(child->Wait(60), 2);
    // The whole output is compared, so a second line or a warning would fail the case too.
    EXPECT_EQ(child->Output(), "stowmaster: the package archive " + zip.string() +
                                   " is refused: " + c.Refusal + "\n");
    EXPECT_THAT(PrivateFolders(), ::testing::IsEmpty());
  }
  // This is the one target outside the scratch folders, so it is looked for by its real path.
  EXPECT_FALSE(fs::exists("/tmp/stowmaster-evil"));
  EXPECT_FALSE(fs::exists(home.Path() / "state"));
  EXPECT_FALSE(fs::exists(home.Path() / "config/stowmaster/packages"));
  // One file per case: nothing was unpacked next to the archives.
  EXPECT_EQ(std::distance(fs::directory_iterator(archives.Path()), {}),
            static_cast<std::ptrdiff_t>(std::size(cases)));
}

// A question keeps the first run going while the second starts.
class RunningArchiveTest : public ArchiveRunTest {
 protected:
  void SetUp() override {
    ArchiveRunTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Demo mode needs no receiver, and the UserConditional stops the script at a question until
    // the test answers it.
    WriteZip(zip, {TZipEntry::File("Top/Stowmaster.cfg",
                                   "Title: Asking\r\nUseDemoMode\r\nUserConditional: Go on?\r\n"
                                   "  ShowMessage: Going on\r\nEndCondition:\r\n")});
  }

  std::unique_ptr<TChildProcess> StartAsking() {
    auto child = StartOn({"--demo", zip.string()});
    EXPECT_TRUE(child->WaitFor("[y/n]", kRunLimit)) << child->Output();
    return child;
  }

  // The base class's members are constructed first, so `archives` already exists when this path is
  // built.
  const fs::path zip = archives.Path() / "Asking.zip";
};

TEST_F(RunningArchiveTest, ASecondRunOfTheSameArchiveIsRefusedAndLeavesTheFirstOnesCopyAlone) {
  auto first = StartAsking();
  ASSERT_THAT(PrivateFolders(), ::testing::SizeIs(1));
  // The path is kept so that the later checks can tell this very copy from a replacement with a
  // new name.
  const std::string copy = PrivateFolders().front();
  // The same archive by another name is the same package.
  fs::create_symlink(zip, archives.Path() / "Alias.zip");
  for (const fs::path& name : {zip, archives.Path() / "Alias.zip"}) {
    auto second = StartOn({name.string()});
    EXPECT_EQ(second->Wait(30), 2);
    EXPECT_EQ(second->Output(), "Stowmaster is already running for this package\n");
  }
  EXPECT_THAT(PrivateFolders(), ::testing::ElementsAre(copy));
  EXPECT_TRUE(fs::exists(fs::path(copy) / "Stowmaster.cfg"));

  first->Write("y\n");
  // The question has been answered by hand, so Drive must start behind the output read so far and
  // not meet it again.
  driven = first->Output().size();
  ASSERT_TRUE(Drive(*first)) << first->Output();
  first->Write("\n");
  EXPECT_EQ(first->Wait(30), 1) << first->Output();
  EXPECT_THAT(PrivateFolders(), ::testing::IsEmpty());
}

TEST_F(RunningArchiveTest, ATerminationRemovesTheCopyAndAKilledRunsCopyGoesAtTheNextStart) {
  auto ended = StartAsking();
  ended->Signal(SIGTERM);
  // Wait gives -1 for a child ended by a signal, so status 1 shows that the program caught SIGTERM
  // and left by its own exit, which is where the copy is removed.
  EXPECT_EQ(ended->Wait(30), 1) << ended->Output();
  EXPECT_THAT(PrivateFolders(), ::testing::IsEmpty());

  auto killed = StartAsking();
  // SIGKILL cannot be caught, so this run has no chance to clean up and its copy stays behind.
  killed->Signal(SIGKILL);
  // The status does not matter here; the wait makes sure that the killed run is gone before the
  // next one starts on the same archive.
  killed->Wait(30);
  ASSERT_THAT(PrivateFolders(), ::testing::SizeIs(1));
  const std::string leftover = PrivateFolders().front();
  auto next = StartAsking();
  const auto now = PrivateFolders();
  ASSERT_EQ(now.size(), 1u);
  // One folder with a different name means both that the leftover was removed and that the new run
  // made its own copy.
  EXPECT_NE(now.front(), leftover);
  next->Signal(SIGTERM);
  EXPECT_EQ(next->Wait(30), 1);
  EXPECT_THAT(PrivateFolders(), ::testing::IsEmpty());
}
