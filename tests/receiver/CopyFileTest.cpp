// "CopyFile:" in every direction: wildcards, no-overwrite, the copy wait and its failures.
#include <algorithm>
#include <filesystem>

#include "ReceiverTestFixture.h"
#include "receiver/FileActions.h"
#include "toolkit/LocalFiles.h"
#include "toolkit/LocalHandles.h"
#include "toolkit/ProcessExit.h"

namespace fs = std::filesystem;

namespace {

class CopyFileTest : public TReceiverTest {
 protected:
  int CountStartingWith(const std::string& prefix) const {
    int count = 0;
    // Searching backwards from position 0 can only match at the start of the line, so this is a
    // prefix test; its truth value adds 0 or 1.
    for (const auto& line : Log()) count += line.rfind(prefix, 0) == 0;
    return count;
  }
  // Hidden files in the package folder are the local layer's unfinished copies.
  bool TemporaryFilesLeft() const {
    // Only the package's top folder is looked at, not the folders below it.
    for (const auto& entry : fs::directory_iterator(package->Path()))
      if (entry.path().filename().string().front() == '.') return true;
    // This is the halfway file of a copy from receiver to receiver. Its name has no leading dot,
    // so the loop above does not see it.
    return package->Exists("Stowmaster.temp");
  }
};

// Demonstration mode

TEST_F(CopyFileTest, DemonstrationCopyToAFolderThatDoesNotExist) {
  PackageFile("Source/Example.tap", "tap");
  const double start = loop.Now();
  // The destination ends in "\", so the source's name is added to it, and its leading "\" gets the
  // marker: "\ProgramFiles\Sub\" becomes "#:\ProgramFiles\Sub\Example.tap".
  DoCopyFile("Example.tap to \\ProgramFiles\\Sub\\");
  // The whole log is compared, which fixes the order of the lines and shows that the missing
  // folder gives no error when there is no receiver to ask.
  EXPECT_EQ(Log(),
            (std::vector<std::string>{
                "Checking that directory \"#:\\ProgramFiles\\Sub\" exists",
                "Copying \"Example.tap\" to \"#:\\ProgramFiles\\Sub\\Example.tap\"",
                "Successfully copied \"Example.tap\" to \"#:\\ProgramFiles\\Sub\\Example.tap\""}));
  EXPECT_FALSE(ReceiverRun.InstallFailed);
  EXPECT_GE(loop.Now() - start, 2.0);  // ten simulated steps
  EXPECT_FALSE(form->HelpPanel->Visible());
}

// The routing takes 100 characters of the mapped destination, so the marker the mapping puts
// in front of a long destination pushes its last two characters out.
TEST_F(CopyFileTest, LongDestinationLosesWhatTheMarkerPushedOut) {
  PackageFile("Example.tap", "tap");
  // The "\" and 99 letters are 100 characters, and "#:" makes them 102. The first 100 are "#:\"
  // and 97 letters, which is what the log must show.
  DoCopyFile("Example.tap to \\" + std::string(99, 'd'));
  EXPECT_TRUE(Logged("Copying \"Example.tap\" to \"#:\\" + std::string(97, 'd') + "\""));
}

TEST_F(CopyFileTest, DemonstrationSourcesThatDoNotExist) {
  fs::create_directory(package->Path() / "Source");
  const struct {
    const char* argument;
    bool fails;
  } cases[] = {
      {"Missing\\Gone.tap to \\ProgramFiles\\", true},  // relative: really looked for
      {"Gone.tap to \\ProgramFiles\\", false},          // absolute: counts as present
      {"#:\\ProgramFiles\\Gone.tap to #:\\ProgramFiles\\Sub\\", false},
  };
  for (const auto& [argument, fails] : cases) {
    SCOPED_TRACE(argument);
    // The flag and the log outlast a call, so both are reset for each case; otherwise the first
    // case's failure and its message would count for the two that must succeed.
    ReceiverRun.InstallFailed = false;
    DisplayRun.LogLineCount = 0;
    DoCopyFile(argument);
    EXPECT_EQ(ReceiverRun.InstallFailed, fails);
    EXPECT_EQ(Logged("Error: Unable to locate \"Gone.tap\" in selected directory"), fails);
  }
  // The last case goes from receiver to receiver and so passes through the temporary file, which
  // must be gone again.
  EXPECT_FALSE(TemporaryFilesLeft());
}

TEST_F(CopyFileTest, DemonstrationReceiverToReceiverShowsBothLegs) {
  // The copy is made as a download to Stowmaster.temp and an upload from it. The second leg is
  // logged with the temporary name as its source, but its destination keeps the name A.tap.
  DoCopyFile("#:\\ProgramFiles\\A.tap to #:\\ProgramFiles\\Sub\\");
  const std::string temporary = AppDir() + "Stowmaster.temp";
  EXPECT_TRUE(Logged("Successfully copied \"A.tap\" to \"" + temporary + "\""));
  EXPECT_TRUE(
      Logged("Successfully copied \"Stowmaster.temp\" to \"#:\\ProgramFiles\\Sub\\A.tap\""));
  EXPECT_FALSE(ReceiverRun.InstallFailed);
  EXPECT_FALSE(TemporaryFilesLeft());
}

TEST_F(CopyFileTest, WildcardCopiesTheFirstFiftyMatches) {
  for (int i = 1; i <= 60; ++i) {
    // The leading zero makes the order of the names that of the numbers. Without it "Prog10" would
    // sort before "Prog2", and the fiftieth match would not be number 50.
    const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
    PackageFile("Source/Prog" + number + ".tap", "x");
  }
  PackageFile("Source/Readme.txt", "x");
  DoCopyFile("*.tap to \\ProgramFiles\\Sub\\");
  EXPECT_EQ(CountStartingWith("Successfully copied"), 50);
  EXPECT_TRUE(
      Logged("Successfully copied \"Prog50.tap\" to \"#:\\ProgramFiles\\Sub\\Prog50.tap\""));
  // The prefix fits Prog50 to Prog59, so a count of one shows that no match after the fiftieth was
  // even begun.
  EXPECT_EQ(CountStartingWith("Copying \"Prog5"), 1);  // Prog50 only
  // The matches are kept with their full local path, in the script's notation, and in the order of
  // their names.
  EXPECT_EQ(ReceiverRun.FileList[0], AppDir() + "Source\\Prog01.tap");
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}

TEST_F(CopyFileTest, WildcardsThatMatchNothing) {
  // A file that "*.tap" would match in Source shows that the second case searches the folder it
  // names and does not fall back on Source.
  PackageFile("Source/Guide.tap", "x");
  const struct {
    const char* argument;
    std::string source;
  } cases[] = {
      {"*.xyz to \\ProgramFiles\\", AppDir() + "Source\\*.xyz"},
      {"Nowhere\\*.tap to \\ProgramFiles\\", "Nowhere\\*.tap"},
      // There is no receiver to search in demonstration mode.
      {"#:\\ProgramFiles\\*.tap to #:\\ProgramFiles\\Sub\\", "#:\\ProgramFiles\\*.tap"},
  };
  for (const auto& [argument, source] : cases) {
    SCOPED_TRACE(argument);
    ReceiverRun.InstallFailed = false;
    DoCopyFile(argument);
    // The log is not cleared between the cases. Each message holds its own pattern, so an earlier
    // one cannot stand in for a later one. A bare pattern is reported with the Source folder in
    // front, one with a folder as it was written.
    EXPECT_TRUE(Logged("Error: Unable to locate any files satisfying \"" + source + "\""));
    EXPECT_TRUE(ReceiverRun.InstallFailed);
  }
}

TEST_F(CopyFileTest, WildcardWaitsWhileTheAbortQuestionIsOpen) {
  PackageFile("Source/Guide.tap", "x");
  form->AYS->Show();
  // The hiding must be scheduled before the copy is called, because DoCopyFile returns only when
  // the copy has ended. It fires only if the wait inside keeps the loop running.
  loop.At(30, [this] { form->AYS->Hide(); });
  DoCopyFile("*.tap to \\ProgramFiles\\");
  // The clock shows that the copy did wait: it cannot have ended before the question was closed at
  // 30.
  EXPECT_GE(loop.Now(), 30.0);
  EXPECT_TRUE(Logged("Successfully copied \"Guide.tap\" to \"#:\\ProgramFiles\\Guide.tap\""));
}

TEST_F(CopyFileTest, AbortDuringADemonstrationCopyEndsTheProgram) {
  PackageFile("Source/Guide.tap", "x");
  loop.At(3.0, [this] { form->AYS_Yes->Click(); });  // while the copy runs
  // The end of the program reaches the test as an exception thrown out of DoCopyFile. A plain
  // return means the abort was ignored, and FAIL then leaves the test at once.
  try {
    DoCopyFile("Guide.tap to \\ProgramFiles\\");
    FAIL() << "the abort did not end the program";
  } catch (const EProcessExit& exit) {
    EXPECT_EQ(exit.Status, 1);
  }
  // The copy must count as finished even though the exception cut it short.
  EXPECT_TRUE(ReceiverRun.CopyFinished);
}

// Between two local files, in any mode

TEST_F(CopyFileTest, LocalCopiesAreCarriedOutSilentlyEvenInDemonstration) {
  PackageFile("Source/Settings.ini", "new");
  PackageFile("Kept.ini", "kept");
  // The case of the name differs from that on the disk, so the source is found without regard to
  // case.
  DoCopyFile("Source\\settings.INI to Installed.ini");
  DoCopyFile("Source\\Settings.ini to Kept.ini :NoOverwrite");
  // A source that is missing is passed over without a log line or a failure, unlike in a copy that
  // involves the receiver.
  DoCopyFile("Source\\Missing.ini to Other.ini");
  DoCopyFile("#:ProgramFiles\\Sub\\X.tap to Copy.tap");  // no "\" after the marker: local
  EXPECT_EQ(package->Read("Installed.ini"), "new");
  EXPECT_EQ(package->Read("Kept.ini"), "kept");
  EXPECT_FALSE(package->Exists("Other.ini"));
  EXPECT_FALSE(package->Exists("Copy.tap"));
  // One check after all four copies is enough, since nothing cleared the log between them.
  EXPECT_TRUE(Log().empty());
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}

TEST_F(CopyFileTest, FullDiskDuringALocalCopyKeepsTheOldFile) {
  PackageFile("Source/Settings.ini", std::string(200000, 'n'));
  PackageFile("Installed.ini", "old");
  // The replacement writer answers as write does on a full disk, -1 with errno set to ENOSPC, from
  // the first block on.
  SetLocalWriter([](int, const void*, std::size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  });
  DoCopyFile("Source\\Settings.ini to Installed.ini");
  // New content goes to a hidden file first, so a failed write leaves the old file whole, and the
  // hidden file must be removed as well.
  EXPECT_EQ(package->Read("Installed.ini"), "old");
  EXPECT_FALSE(TemporaryFilesLeft());
}

// Over a receiver link

TEST_F(CopyFileTest, UploadWaitsForTheEndNotice) {
  TFakeUsbComponent& link = UseUsb();
  PackageFile("Source/Example.tap", "tap data");
  // Over a link the destination folder must exist, unlike in demonstration mode; without it the
  // copy would stop at the folder check.
  fs::create_directories(receiverDisk.Path() / "ProgramFiles/Sub");
  DoCopyFile("Example.tap to \\ProgramFiles\\Sub\\");
  EXPECT_EQ(receiverDisk.Read("ProgramFiles/Sub/Example.tap"), "tap data");
  EXPECT_TRUE(
      Logged("Successfully copied \"Example.tap\" to \"#:\\ProgramFiles\\Sub\\Example.tap\""));
  // The progress query among the calls shows that the transfer was watched while it ran, not just
  // started.
  EXPECT_NE(std::find(link.Calls.begin(), link.Calls.end(), "CopyPercent"), link.Calls.end());
  EXPECT_FALSE(ReceiverRun.InstallFailed);
  EXPECT_FALSE(form->HelpPanel->Visible());
}

// The receiver is asked for its free space once, and again only when what is known to be left,
// less every upload since, is under four times the next upload; an upload that cannot fit is
// not started and the old file stays.
TEST_F(CopyFileTest, FreeSpaceIsAskedOnceAndAgainWhenItRunsShort) {
  TFakeUsbComponent& link = UseUsb();
  link.Free = 100 * 1024;
  PackageFile("Source/A.tap", std::string(20 * 1024, 'a'));
  // The old file lies where the sixth upload would go, the one for which no room is left.
  receiverDisk.Write("ProgramFiles/A6.tap", "the old file");
  struct TStep {
    int Asked;  // asked so far, this upload's question included
    bool Copied;
  };
  // Known to be left before each: nothing, 80 KiB, 60, 40, 20 and nothing at all.
  const TStep steps[] = {{1, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, false}};
  // Each upload takes 20 KiB, so the limit is 80. The first has no figure and asks. The second
  // knows of 80, which is not under 80, and does not ask. With 60, 40 and 20 left every upload
  // asks again, and the fifth still fits exactly. The sixth asks, learns of 0 and is not started.
  for (int i = 0; i < 6; ++i) {
    const std::string name = "A" + std::to_string(i + 1) + ".tap";
    SCOPED_TRACE(name);
    DoCopyFile("A.tap to \\ProgramFiles\\" + name);
    EXPECT_EQ(link.FreeSpaceAsked, steps[i].Asked);
    EXPECT_EQ(Logged("Successfully copied \"A.tap\" to \"#:\\ProgramFiles\\" + name + "\""),
              steps[i].Copied);
  }
  EXPECT_TRUE(Logged("The receiver's disk is full: \"A.tap\" needs 20 KiB, 0 KiB are free"));
  EXPECT_EQ(receiverDisk.Read("ProgramFiles/A6.tap"), "the old file");

  // A receiver that does not tell is asked once; a new link asks afresh.
  link.Free.reset();
  TFakeUsbComponent& next = UseUsb();
  for (int i = 0; i < 3; ++i) DoCopyFile("A.tap to \\ProgramFiles\\B.tap");
  // Three uploads with one question: that the receiver gave no answer is remembered too, instead
  // of being asked again each time.
  EXPECT_EQ(next.FreeSpaceAsked, 1);
  // An unknown amount of free space does not hold an upload back.
  EXPECT_EQ(CountLogged("Successfully copied \"A.tap\" to \"#:\\ProgramFiles\\B.tap\""), 3);
}

TEST_F(CopyFileTest, NoOverwriteKeepsTheReceiversFile) {
  TFakeUsbComponent& link = UseUsb();
  PackageFile("Source/Example.tap", "new");
  ReceiverFile("ProgramFiles/Sub/Example.tap", "old");
  DoCopyFile("Example.tap to \\ProgramFiles\\Sub\\ :NoOverwrite");
  EXPECT_TRUE(Logged("#:\\ProgramFiles\\Sub\\Example.tap already exists and not overwritten"));
  EXPECT_EQ(receiverDisk.Read("ProgramFiles/Sub/Example.tap"), "old");
  // Keeping the file is what the script asked for, so it does not count as a failure.
  EXPECT_FALSE(ReceiverRun.InstallFailed);
  // No call may begin with "CopyFile": the existing file is noticed before a transfer starts, not
  // after.
  for (const auto& call : link.Calls) EXPECT_NE(call.rfind("CopyFile", 0), 0u) << call;
}

TEST_F(CopyFileTest, MarkerWithoutABlankTakesTheCharacterBeforeIt) {
  UseUsb();
  PackageFile("Source/Example.tap", "new");
  fs::create_directories(receiverDisk.Path() / "ProgramFiles/Sub");
  // The marker is cut off together with the one character before it, normally a blank. Here that
  // is the final "\", so "\ProgramFiles\Sub" remains: Sub is now the file's name and ProgramFiles
  // the folder that is checked.
  DoCopyFile("Example.tap to \\ProgramFiles\\Sub\\:NoOverwrite");
  EXPECT_TRUE(Logged("Checking that directory \"#:\\ProgramFiles\" exists"));
  EXPECT_TRUE(Logged("Copying \"Example.tap\" to \"#:\\ProgramFiles\\Sub\""));
}

TEST_F(CopyFileTest, CheckFailuresOverALink) {
  UseUsb();
  // The source and the ProgramFiles folder both exist, so each case fails only for the one thing
  // its argument gets wrong: the destination folder, the local source or the receiver's source.
  PackageFile("Source/Example.tap", "x");
  fs::create_directories(receiverDisk.Path() / "ProgramFiles");
  const struct {
    const char* argument;
    const char* message;
  } cases[] = {
      {"Example.tap to \\ProgramFiles\\Nope\\",
       "Error: Destination directory \"#:\\ProgramFiles\\Nope\" does not exist"},
      {"Gone.tap to \\ProgramFiles\\",
       "Error: Unable to locate \"Gone.tap\" in selected directory"},
      {"#:\\ProgramFiles\\Gone.tap to Gone.tap",
       "Error: Unable to locate \"Gone.tap\" in selected directory"},
  };
  for (const auto& [argument, message] : cases) {
    SCOPED_TRACE(argument);
    ReceiverRun.InstallFailed = false;
    // The calls are cleared so that the loop below judges this case alone.
    usb->Calls.clear();
    DoCopyFile(argument);
    EXPECT_TRUE(Logged(message));
    EXPECT_TRUE(ReceiverRun.InstallFailed);
    for (const auto& call : usb->Calls) EXPECT_NE(call.rfind("CopyFile", 0), 0u) << call;
  }
  // The failed download must not leave an empty file under the destination's name.
  EXPECT_FALSE(package->Exists("Gone.tap"));
}

TEST_F(CopyFileTest, RefusedTransferIsAFailureAndNothingIsLeftWaiting) {
  // The component turns the transfer down at its start. The copy must then report the failure and
  // return, not go on to wait for the end of a transfer that never began.
  UseUsb().RefuseStart = true;
  PackageFile("Source/Example.tap", "x");
  fs::create_directories(receiverDisk.Path() / "ProgramFiles");
  DoCopyFile("Example.tap to \\ProgramFiles\\");
  EXPECT_TRUE(Logged("Error: Failed to copy \"Example.tap\" to \"#:\\ProgramFiles\\Example.tap\""));
  EXPECT_TRUE(ReceiverRun.InstallFailed);
  EXPECT_TRUE(ReceiverRun.CopyFinished);  // closing the program does not wait for it
}

TEST_F(CopyFileTest, DownloadReplacesTheLocalFileOnlyWhenItArrivedWhole) {
  TFakeUsbComponent& link = UseUsb();
  ReceiverFile("ProgramFiles/Guide.ini", "from the receiver");
  PackageFile("Guide.ini", "good local copy");
  // The transfer starts and then breaks off, which has a message of its own: "Failure during
  // copy", where one that never started gives "Error: Failed to copy".
  link.FailTransfer = true;
  DoCopyFile("#:\\ProgramFiles\\Guide.ini to Guide.ini");
  EXPECT_TRUE(Logged("Failure during copy of \"Guide.ini\" to \"" + AppDir() + "Guide.ini\""));
  EXPECT_TRUE(ReceiverRun.InstallFailed);
  EXPECT_EQ(package->Read("Guide.ini"), "good local copy");
  EXPECT_FALSE(TemporaryFilesLeft());

  // The same copy is run again without the fault, to show that the failed attempt leaves nothing
  // behind that hinders the next.
  ReceiverRun.InstallFailed = false;
  link.FailTransfer = false;
  DoCopyFile("#:\\ProgramFiles\\Guide.ini to Guide.ini");
  EXPECT_EQ(package->Read("Guide.ini"), "from the receiver");
  EXPECT_FALSE(ReceiverRun.InstallFailed);
  EXPECT_FALSE(TemporaryFilesLeft());
}

TEST_F(CopyFileTest, FullDiskDuringADownloadKeepsTheOldFile) {
  // It is the local side that runs full here, while the receiver can still deliver the file.
  UseUsb().LocalDiskFull = true;
  ReceiverFile("ProgramFiles/Guide.ini", std::string(100000, 'r'));
  PackageFile("Guide.ini", "good local copy");
  DoCopyFile("#:\\ProgramFiles\\Guide.ini to Guide.ini");
  EXPECT_TRUE(Logged("Failure during copy of \"Guide.ini\" to \"" + AppDir() + "Guide.ini\""));
  EXPECT_TRUE(ReceiverRun.InstallFailed);
  EXPECT_EQ(package->Read("Guide.ini"), "good local copy");
  EXPECT_FALSE(TemporaryFilesLeft());
}

TEST_F(CopyFileTest, NamesFromTheReceiverStayInTheirLocalFolder) {
  UseUsb();
  // The folder exists, so that the refusals below are due to the names and not to a missing
  // destination.
  fs::create_directory(package->Path() / "Backup");
  const std::string folder = AppDir() + "Backup\\";
  // The script's separator is "\", so "Sub/Deep.tap" passes as a single name there, yet the local
  // file system would read its "/" as a folder. The other two names would climb out of Backup.
  for (const std::string name : {"../Evil.tap", "..", "Sub/Deep.tap"}) {
    SCOPED_TRACE(name);
    ReceiverRun.InstallFailed = false;
    // The copy is routed directly from two ready-made ends. The destination ends in "\", so the
    // receiver's name is added to it, as the expected message shows.
    RouteCopy(MakeCopyEnd("#:\\ProgramFiles\\" + name), MakeCopyEnd(folder), false);
    EXPECT_TRUE(Logged("Error: Failed to copy \"" + name + "\" to \"" + folder + name + "\""));
    EXPECT_TRUE(ReceiverRun.InstallFailed);
  }
  for (const auto& call : usb->Calls) EXPECT_NE(call.rfind("CopyFile", 0), 0u) << call;
  // From Backup, "../Evil.tap" would land in the package's top folder, so that is where to look
  // for it.
  EXPECT_FALSE(package->Exists("Evil.tap"));
}

namespace {
// Enough ".." to climb from any package folder to the root, in the script's own notation.
std::string UpToRoot() {
  std::string up;
  // At the root a further ".." stays at the root, so more steps than the folder is deep do no
  // harm.
  for (int n = 0; n < 32; ++n) up += "..\\";
  return up;
}

// An absolute path without its leading "/", with "\" between its names.
std::string Backslashed(const fs::path& path) {
  // Without its root the path can follow the climb: "/tmp/x/Own.tap" gives "tmp\x\Own.tap", and
  // behind enough "..\" it names the same file again.
  std::string text = path.relative_path().string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}
}  // namespace

// A package is outside input: a link or ".." must not let it write beside the user's files or
// send them to the receiver. Nothing outside is read or written; the copy is a failed one.
TEST_F(CopyFileTest, LocalSidesThatLeadOutsideThePackageAreRefused) {
  UseUsb();
  ScratchFolder outside;
  outside.Write("Own.tap", "the user's own file");
  // Once a folder named Destination exists, a bare local destination goes there, as the first
  // case's message shows. Being a link, it would carry the download out of the package.
  fs::create_directory_symlink(outside.Path(), package->Path() / "Destination");
  fs::create_directory(package->Path() / "Source");
  fs::create_symlink(outside.Path() / "Own.tap", package->Path() / "Source/Linked.tap");
  ReceiverFile("ProgramFiles/Guide.ini", "from the receiver");
  const std::string up = "#:\\ProgramFiles\\";
  // The cases are a download through a linked folder, an upload of a linked file, and uploads of
  // an outside file reached by ".." and by its absolute path.
  const struct {
    std::string argument;
    std::string what;
  } cases[] = {
      {"#:\\ProgramFiles\\Guide.ini to Guide.ini",
       "\"Guide.ini\" to \"" + AppDir() + "Destination\\Guide.ini\""},
      {"Linked.tap to \\ProgramFiles\\", "\"Linked.tap\" to \"" + up + "Linked.tap\""},
      {UpToRoot() + Backslashed(outside.Path() / "Own.tap") + " to \\ProgramFiles\\",
       "\"Own.tap\" to \"" + up + "Own.tap\""},
      {(outside.Path() / "Own.tap").string() + " to \\ProgramFiles\\",
       "\"Own.tap\" to \"" + up + "Own.tap\""},
  };
  for (const auto& [argument, what] : cases) {
    SCOPED_TRACE(argument);
    ReceiverRun.InstallFailed = false;
    usb->Calls.clear();
    DoCopyFile(argument);
    EXPECT_TRUE(Logged("Error: Failed to copy " + what));
    EXPECT_TRUE(ReceiverRun.InstallFailed);
    // The refusal must come before the component is asked to copy anything, in either direction.
    for (const auto& call : usb->Calls) EXPECT_NE(call.rfind("CopyFile", 0), 0u) << call;
  }
  EXPECT_FALSE(receiverDisk.Exists("ProgramFiles/Linked.tap"));
  EXPECT_FALSE(receiverDisk.Exists("ProgramFiles/Own.tap"));
  EXPECT_FALSE(outside.Exists("Guide.ini"));
  EXPECT_EQ(outside.Read("Own.tap"), "the user's own file");

  // Between two local files the copy is skipped, silently as every local copy.
  DisplayRun.LogLineCount = 0;
  PackageFile("Source/Plain.tap", "plain");
  // The link is the source in this copy. In the next one the source is a plain file, and the
  // linked Destination folder is what leads outside.
  DoCopyFile("Linked.tap to Copy.tap");
  DoCopyFile("Source\\Plain.tap to Plain.tap");
  EXPECT_TRUE(Log().empty());
  EXPECT_FALSE(outside.Exists("Copy.tap"));
  EXPECT_FALSE(outside.Exists("Plain.tap"));
}

// A link is refused even where it leads to a file of the package, in both directions and with
// either walk (openat2, or openat for each name); ".." that stays in the package is followed.
TEST_F(CopyFileTest, LinksInThePackageAreRefusedAndDotsThatStayInAreFollowed) {
  UseUsb();
  PackageFile("Files/Real.tap", "real");
  fs::create_directory(package->Path() / "Source");
  fs::create_symlink(package->Path() / "Files/Real.tap", package->Path() / "Source/Linked.tap");
  fs::create_directory_symlink(package->Path() / "Files", package->Path() / "Inside");
  // This link stands where a download is to be written; followed, it would overwrite
  // Files/Real.tap.
  fs::create_symlink(package->Path() / "Files/Real.tap", package->Path() / "Pointer.ini");
  ReceiverFile("ProgramFiles/Guide.ini", "from the receiver");
  // The log is emptied first, so the count of exactly one belongs to this copy. The flag is reset
  // because the copy before has set it.
  const auto refused = [&](const std::string& argument) {
    SCOPED_TRACE(argument);
    ReceiverRun.InstallFailed = false;
    DisplayRun.LogLineCount = 0;
    DoCopyFile(argument);
    EXPECT_EQ(CountStartingWith("Error: Failed to copy "), 1);
    EXPECT_TRUE(ReceiverRun.InstallFailed);
  };
  // The same cases run with both walks, so each round must put back what it changed in the package
  // and on the receiver.
  for (const bool withoutOpenat2 : {false, true}) {
    SCOPED_TRACE(withoutOpenat2 ? "openat" : "openat2");
    SetLocalWalkWithoutOpenat2(withoutOpenat2);
    refused("Linked.tap to \\ProgramFiles\\");
    refused("Inside\\Real.tap to \\ProgramFiles\\");
    refused("#:\\ProgramFiles\\Guide.ini to Pointer.ini");
    // This link exists only for the one copy below. Left in place, it would take the next round's
    // download to Pointer.ini into its own folder, and creating it a second time would fail.
    fs::create_directory_symlink(package->Path() / "Files", package->Path() / "Destination");
    refused("#:\\ProgramFiles\\Guide.ini to Guide.ini");
    fs::remove(package->Path() / "Destination");
    EXPECT_FALSE(receiverDisk.Exists("ProgramFiles/Linked.tap"));
    EXPECT_FALSE(receiverDisk.Exists("ProgramFiles/Real.tap"));
    // Had the download to Pointer.ini followed the link, the content would now be the receiver's.
    EXPECT_EQ(package->Read("Files/Real.tap"), "real");
    EXPECT_FALSE(package->Exists("Files/Guide.ini"));

    ReceiverRun.InstallFailed = false;
    // The path goes down into Source, back up to the package folder and into Files, so it never
    // leaves the package and meets no link.
    DoCopyFile("Source\\..\\Files\\Real.tap to \\ProgramFiles\\");
    EXPECT_EQ(receiverDisk.Read("ProgramFiles/Real.tap"), "real");
    EXPECT_FALSE(ReceiverRun.InstallFailed);
    // The next round checks that its refused uploads left no Real.tap on the receiver, so this one
    // has to go.
    fs::remove(receiverDisk.Path() / "ProgramFiles/Real.tap");
  }
  // The choice of walk outlasts the copies, so it is set back for whatever runs after this test.
  SetLocalWalkWithoutOpenat2(false);
  EXPECT_FALSE(TemporaryFilesLeft());
}

TEST_F(CopyFileTest, ReceiverToReceiverKeepsTheSourcesName) {
  UseUsb();
  ReceiverFile("ProgramFiles/A.tap", "tap");
  fs::create_directories(receiverDisk.Path() / "ProgramFiles/Sub");
  DoCopyFile("#:\\ProgramFiles\\A.tap to #:\\ProgramFiles\\Sub\\");
  EXPECT_EQ(receiverDisk.Read("ProgramFiles/Sub/A.tap"), "tap");
  // The temporary name serves only the local halfway file and must not appear on the receiver.
  EXPECT_FALSE(receiverDisk.Exists("ProgramFiles/Sub/Stowmaster.temp"));
  EXPECT_TRUE(
      Logged("Successfully copied \"Stowmaster.temp\" to \"#:\\ProgramFiles\\Sub\\A.tap\""));
  EXPECT_FALSE(ReceiverRun.InstallFailed);
  EXPECT_FALSE(TemporaryFilesLeft());
}

TEST_F(CopyFileTest, StaleTemporaryFileIsNeverSentUp) {
  UseUsb();
  // The download fails because its source is missing, yet the upload is still tried. It would find
  // this old file and send it as Missing.tap if the file were not removed beforehand.
  PackageFile("Stowmaster.temp", "left over from an earlier run");
  fs::create_directories(receiverDisk.Path() / "ProgramFiles/Sub");
  DoCopyFile("#:\\ProgramFiles\\Missing.tap to #:\\ProgramFiles\\Sub\\");
  EXPECT_TRUE(Logged("Error: Unable to locate \"Missing.tap\" in selected directory"));
  // The second message shows that the upload looked for the temporary file and found none.
  EXPECT_TRUE(Logged("Error: Unable to locate \"Stowmaster.temp\" in selected directory"));
  EXPECT_FALSE(receiverDisk.Exists("ProgramFiles/Sub/Missing.tap"));
  EXPECT_FALSE(TemporaryFilesLeft());
}

// A Stowmaster.temp left as a link to a file elsewhere is replaced, never written through.
TEST_F(CopyFileTest, TemporaryFileThatIsALinkIsReplacedNeverFollowed) {
  UseUsb();
  ScratchFolder outside;
  outside.Write("Own.txt", "the user's own file");
  // Writing the download through this link would overwrite the user's file, so the link itself has
  // to give way to a new file.
  fs::create_symlink(outside.Path() / "Own.txt", package->Path() / "Stowmaster.temp");
  ReceiverFile("ProgramFiles/A.tap", "tap");
  fs::create_directories(receiverDisk.Path() / "ProgramFiles/Sub");
  DoCopyFile("#:\\ProgramFiles\\A.tap to #:\\ProgramFiles\\Sub\\");
  EXPECT_EQ(receiverDisk.Read("ProgramFiles/Sub/A.tap"), "tap");
  EXPECT_EQ(outside.Read("Own.txt"), "the user's own file");
  EXPECT_FALSE(ReceiverRun.InstallFailed);
  EXPECT_FALSE(TemporaryFilesLeft());
}

TEST_F(CopyFileTest, UsbWildcardUsesTheComponentsSearchUpToFifty) {
  TFakeUsbComponent& link = UseUsb();
  // The names run from T101 to T155, all with three digits, so their order is that of the numbers
  // and the fiftieth is T150.
  for (int i = 1; i <= 55; ++i)
    ReceiverFile("ProgramFiles/T" + std::to_string(100 + i) + ".tap", "x");
  ReceiverFile("ProgramFiles/Notes.txt", "x");
  fs::create_directories(receiverDisk.Path() / "ProgramFiles/Sub");
  DoCopyFile("#:\\ProgramFiles\\*.tap to #:\\ProgramFiles\\Sub\\");
  // The folder is checked before it is searched, and the pattern goes to the component whole,
  // which does the matching itself.
  EXPECT_EQ(link.Calls.front(), "DirectoryExists #:\\ProgramFiles");
  EXPECT_EQ(link.Calls[1], "FindFiles #:\\ProgramFiles\\*.tap");
  // The distance between the two iterators is the number of entries in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(receiverDisk.Path() / "ProgramFiles/Sub"),
                          fs::directory_iterator()),
            50);
  EXPECT_TRUE(receiverDisk.Exists("ProgramFiles/Sub/T150.tap"));
  EXPECT_FALSE(receiverDisk.Exists("ProgramFiles/Sub/T151.tap"));
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}

TEST_F(CopyFileTest, FtpWildcardMatchesTheFolderListing) {
  TFakeFtpClient& server = UseFtp();
  // The server's paths have no marker and use "/": "#:\ProgramFiles\Sub" in the script is
  // "/ProgramFiles/Sub" here.
  server.Folders.insert("/ProgramFiles/Sub");
  server.Files["/ProgramFiles/Guide.tap"] = "guide";
  server.Files["/ProgramFiles/Timer.tap"] = "timer";
  server.Files["/ProgramFiles/Guide.ini"] = "ini";
  DoCopyFile("#:\\ProgramFiles\\*.tap to #:\\ProgramFiles\\Sub\\");
  // Both files pass through the same temporary file one after the other, so comparing each content
  // shows that neither was sent in the other's place.
  EXPECT_EQ(server.Files["/ProgramFiles/Sub/Guide.tap"], "guide");
  EXPECT_EQ(server.Files["/ProgramFiles/Sub/Timer.tap"], "timer");
  // Counting leaves the map alone, while reading with brackets would insert the missing name.
  EXPECT_EQ(server.Files.count("/ProgramFiles/Sub/Guide.ini"), 0u);
  EXPECT_FALSE(ReceiverRun.InstallFailed);
  EXPECT_FALSE(TemporaryFilesLeft());
}

TEST_F(CopyFileTest, FtpUploadIsDoneWhenTheCallReturns) {
  TFakeFtpClient& server = UseFtp();
  PackageFile("Source/Guide.tap", "guide");
  DoCopyFile("Guide.tap to \\ProgramFiles\\");
  EXPECT_EQ(server.Files["/ProgramFiles/Guide.tap"], "guide");
  EXPECT_TRUE(Logged("Successfully copied \"Guide.tap\" to \"#:\\ProgramFiles\\Guide.tap\""));
}

}  // namespace
