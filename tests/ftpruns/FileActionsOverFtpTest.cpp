// The script's file actions over FTP, end to end: copies both ways with wildcards and
// ":NoOverwrite", folders, deletes, the firmware hand-over and the restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "FtpRunTest.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Every byte value and the line ends that a text-mode transfer would change.
std::string BinaryContent(std::size_t rounds) {
  std::string bytes;
  // Each round adds 256 bytes, 0 to 255 in order, so the result is 256 * rounds + 4 bytes long:
  // 600 rounds give 153,604 bytes and 3 give 772. The zero bytes are part of the content, so it
  // has to be handled as a counted string, not a C string.
  for (std::size_t round = 0; round < rounds; ++round)
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  // The tail holds a CR LF pair, then a lone LF, then a lone CR, so a conversion in either
  // direction alters at least one of them.
  return bytes + "\r\n\n\r";
}

class FileActionsOverFtpTest : public TFtpRunTest {
 protected:
  // Takes a full path, so callers wrap receiver files in OnDisk(). The unnamed stream closes at
  // the end of its statement, which means the content is on disk before the run starts.
  void WriteFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
};

class InstallOverServersTest : public FileActionsOverFtpTest,
                               public ::testing::WithParamInterface<bool> {};

// The plain server, and the stand-in for the field's own (its listings, its ".." and its
// virtual folders) give the same run.
TEST_P(InstallOverServersTest, CopiesBothWaysMakesRemovesAndDeletes) {
  // The plain case starts nothing here and works with the server the base fixture has already set
  // up.
  if (GetParam()) StartFieldServer();
  const std::string tap = BinaryContent(600);
  const std::string chan = BinaryContent(3);
  PackageFile("Source/A.tap", tap);
  // B.tap serves three statements: the wildcard takes it into Sub, another copies it to
  // Renamed.tap, and the last one deletes it from Sub again.
  PackageFile("Source/B.tap", "bb");
  PackageFile("Source/Notes.txt", "not a tap");
  // The package and the receiver hold a Kept.ini with different text, so the content found
  // afterwards tells which of the two survived or was copied.
  PackageFile("Source/Kept.ini", "package's");
  PackageFile("Source/Fresh.ini", "fresh");
  WriteFile(OnDisk("ProgramFiles/Kept.ini"), "receiver's own");
  WriteFile(OnDisk("ProgramFiles/Settings/Chan.dat"), chan);
  WriteFile(OnDisk("ProgramFiles/Settings/Fav.dat"), "favourites");
  // Sits beside the two .dat files so that the download pattern has something to leave out.
  WriteFile(OnDisk("ProgramFiles/Settings/Fav.txt"), "not a dat");
  // Left empty on purpose: RmDir is refused for a folder that still has a file in it, as the test
  // of refusals below shows.
  fs::create_directories(OnDisk("ProgramFiles/Old"));

  // The statements build on each other. Sub must be made before the wildcard copies into it,
  // Sub\A.tap can come back only after it went up, and Sub\B.tap is deleted last. Moving a line
  // changes both the log and the final files.
  Run("Title: FTP Run\r\n"
      "MkDir: \\ProgramFiles\\Sub\r\n"
      "CopyFile: *.tap to \\ProgramFiles\\Sub\\\r\n"
      "CopyFile: Kept.ini to \\ProgramFiles\\ :NoOverwrite\r\n"
      "CopyFile: Fresh.ini to \\ProgramFiles\\ :NoOverwrite\r\n"
      "CopyFile: B.tap to \\ProgramFiles\\Renamed.tap\r\n"
      "CopyFile: #:\\ProgramFiles\\Settings\\*.dat to Saved.dat :NoOverwrite\r\n"
      "CopyFile: #:\\ProgramFiles\\Sub\\A.tap to A_back.tap\r\n"
      "CopyFile: #:\\ProgramFiles\\Kept.ini to \\ProgramFiles\\Sub\\\r\n"
      "RmDir: \\ProgramFiles\\Old\r\n"
      "DeleteFile: \\ProgramFiles\\Sub\\B.tap\r\n");
  SCOPED_TRACE(Dump());

  // Local targets are logged with the package's real path, which is known only at run time, so
  // those expected lines are put together from it.
  const std::string app = package->Path().string();
  // Some lines follow rules that are easy to miss. The folder check is logged before each matched
  // file, not once per statement. Matches are copied in name order, so Chan.dat becomes Saved.dat
  // and Fav.dat then meets :NoOverwrite. A copy from receiver to receiver is logged as two copies,
  // down to Stowmaster.temp and up again under the source's name. The run ends with a statement
  // line that has no text after the colon.
  const Lines expected = {
      "About to process line: MkDir: \\ProgramFiles\\Sub",
      "Making directory \"#:\\ProgramFiles\\Sub\"",
      "Succesfully made directory \"#:\\ProgramFiles\\Sub\"",
      "About to process line: CopyFile: *.tap to \\ProgramFiles\\Sub\\",
      "Checking that directory \"#:\\ProgramFiles\\Sub\" exists",
      "Copying \"A.tap\" to \"#:\\ProgramFiles\\Sub\\A.tap\"",
      "Successfully copied \"A.tap\" to \"#:\\ProgramFiles\\Sub\\A.tap\"",
      "Checking that directory \"#:\\ProgramFiles\\Sub\" exists",
      "Copying \"B.tap\" to \"#:\\ProgramFiles\\Sub\\B.tap\"",
      "Successfully copied \"B.tap\" to \"#:\\ProgramFiles\\Sub\\B.tap\"",
      "About to process line: CopyFile: Kept.ini to \\ProgramFiles\\ :NoOverwrite",
      "Checking that directory \"#:\\ProgramFiles\" exists",
      "#:\\ProgramFiles\\Kept.ini already exists and not overwritten",
      "About to process line: CopyFile: Fresh.ini to \\ProgramFiles\\ :NoOverwrite",
      "Checking that directory \"#:\\ProgramFiles\" exists",
      "Copying \"Fresh.ini\" to \"#:\\ProgramFiles\\Fresh.ini\"",
      "Successfully copied \"Fresh.ini\" to \"#:\\ProgramFiles\\Fresh.ini\"",
      "About to process line: CopyFile: B.tap to \\ProgramFiles\\Renamed.tap",
      "Checking that directory \"#:\\ProgramFiles\" exists",
      "Copying \"B.tap\" to \"#:\\ProgramFiles\\Renamed.tap\"",
      "Successfully copied \"B.tap\" to \"#:\\ProgramFiles\\Renamed.tap\"",
      "About to process line: CopyFile: #:\\ProgramFiles\\Settings\\*.dat to Saved.dat "
      ":NoOverwrite",
      "Checking that directory \"" + app + "\" exists",
      "Copying \"Chan.dat\" to \"" + app + "/Saved.dat\"",
      "Successfully copied \"Chan.dat\" to \"" + app + "/Saved.dat\"",
      "Checking that directory \"" + app + "\" exists",
      app + "/Saved.dat already exists and not overwritten",
      "About to process line: CopyFile: #:\\ProgramFiles\\Sub\\A.tap to A_back.tap",
      "Checking that directory \"" + app + "\" exists",
      "Copying \"A.tap\" to \"" + app + "/A_back.tap\"",
      "Successfully copied \"A.tap\" to \"" + app + "/A_back.tap\"",
      "About to process line: CopyFile: #:\\ProgramFiles\\Kept.ini to \\ProgramFiles\\Sub\\",
      "Checking that directory \"" + app + "\" exists",
      "Copying \"Kept.ini\" to \"" + app + "/Stowmaster.temp\"",
      "Successfully copied \"Kept.ini\" to \"" + app + "/Stowmaster.temp\"",
      "Checking that directory \"#:\\ProgramFiles\\Sub\" exists",
      "Copying \"Stowmaster.temp\" to \"#:\\ProgramFiles\\Sub\\Kept.ini\"",
      "Successfully copied \"Stowmaster.temp\" to \"#:\\ProgramFiles\\Sub\\Kept.ini\"",
      "About to process line: RmDir: \\ProgramFiles\\Old",
      "Deleting directory \"#:\\ProgramFiles\\Old\"",
      "Succesfully deleted directory \"#:\\ProgramFiles\\Old\"",
      "About to process line: DeleteFile: \\ProgramFiles\\Sub\\B.tap",
      "Deleting: \\ProgramFiles\\Sub\\B.tap",
      "Successfully deleted \"#:\\ProgramFiles\\Sub\\B.tap\"",
      "About to process line: ",
      "Completed satisfactorily",
  };
  // The comparison starts at the first statement, so the lines logged while connecting are left
  // out, but everything from there to the end of the run must match exactly.
  EXPECT_EQ(LogFrom(expected.front()), expected);

  // Uploads arrive byte for byte; only what matched the pattern went up.
  EXPECT_EQ(Read(OnDisk("ProgramFiles/Sub/A.tap")), tap);
  EXPECT_FALSE(fs::exists(OnDisk("ProgramFiles/Sub/Notes.txt")));
  // The log above shows that B.tap did go up, so its absence here is the work of DeleteFile.
  EXPECT_FALSE(fs::exists(OnDisk("ProgramFiles/Sub/B.tap")));
  EXPECT_EQ(Read(OnDisk("ProgramFiles/Kept.ini")), "receiver's own");
  EXPECT_EQ(Read(OnDisk("ProgramFiles/Fresh.ini")), "fresh");
  EXPECT_EQ(Read(OnDisk("ProgramFiles/Renamed.tap")), "bb");
  // The text is the receiver's, not the package's, which shows that a source starting with #: is
  // read from the receiver even when the package has a file of that name.
  EXPECT_EQ(Read(OnDisk("ProgramFiles/Sub/Kept.ini")), "receiver's own");
  EXPECT_FALSE(fs::exists(OnDisk("ProgramFiles/Old")));
  // Downloads likewise; the second match found the first one's file and left it.
  EXPECT_EQ(Read(package->Path() / "Saved.dat"), chan);
  EXPECT_EQ(Read(package->Path() / "A_back.tap"), tap);
  // The go-between of the receiver-to-receiver copy must be gone once the run is over.
  EXPECT_FALSE(fs::exists(package->Path() / "Stowmaster.temp"));
  EXPECT_EQ(Journaled("TYPE I"), 1) << "binary transfers, set once";
  EXPECT_FALSE(ReceiverRun.InstallFailed);
  EXPECT_TRUE(form->CloseButton->Visible());
  EXPECT_EQ(Outcome(), "All done");
}

// Bool() yields false and then true, and the lambda turns them into the readable test names Plain
// and Field.
INSTANTIATE_TEST_SUITE_P(Servers, InstallOverServersTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Field" : "Plain"; });

// What the receiver refuses or lacks is reported step by step, and the run carries on to its
// failure message.
TEST_F(FileActionsOverFtpTest, RefusalsAndMissingFilesAreReportedAndTheRunGoesOn) {
  PackageFile("Source/A.tap", "a");
  // The file inside makes the server refuse RmDir for Full, and its text is read back later to
  // show that the refused delete took nothing with it.
  WriteFile(OnDisk("ProgramFiles/Full/Inside.tap"), "still here");
  // Gives the *.dat search a folder that has files but no match, which is a different case from an
  // empty folder.
  WriteFile(OnDisk("ProgramFiles/Here.tap"), "here");
  // Exists before the run, so MkDir reports it as already there instead of making it.
  fs::create_directories(OnDisk("ProgramFiles/Sub"));

  // Each statement but the last meets something missing, already present or refused. The last is a
  // plain copy that can succeed, which shows that the session is still usable after all the
  // refusals.
  Run("MkDir: \\ProgramFiles\\Sub\r\n"
      "CopyFile: A.tap to \\ProgramFiles\\Missing\\\r\n"
      "CopyFile: Absent.tap to \\ProgramFiles\\\r\n"
      "CopyFile: #:\\ProgramFiles\\*.dat to Saved.dat\r\n"
      "CopyFile: #:\\ProgramFiles\\Gone.tap to Gone.tap\r\n"
      "RmDir: \\ProgramFiles\\Full\r\n"
      "RmDir: \\ProgramFiles\\Never\r\n"
      "DeleteFile: \\ProgramFiles\\Gone.tap\r\n"
      "CopyFile: A.tap to \\ProgramFiles\\\r\n");
  SCOPED_TRACE(Dump());

  const std::string app = package->Path().string();
  // The order of the checks shows here. A single named file has its destination folder checked
  // first and is then reported as missing, while a wildcard without a match stops before any
  // folder check. A folder that already exists or is already gone is reported without the word
  // Error.
  const Lines expected = {
      "About to process line: MkDir: \\ProgramFiles\\Sub",
      "Directory \"#:\\ProgramFiles\\Sub\" already exists",
      "About to process line: CopyFile: A.tap to \\ProgramFiles\\Missing\\",
      "Checking that directory \"#:\\ProgramFiles\\Missing\" exists",
      "Error: Destination directory \"#:\\ProgramFiles\\Missing\" does not exist",
      "About to process line: CopyFile: Absent.tap to \\ProgramFiles\\",
      "Checking that directory \"#:\\ProgramFiles\" exists",
      "Error: Unable to locate \"Absent.tap\" in selected directory",
      "About to process line: CopyFile: #:\\ProgramFiles\\*.dat to Saved.dat",
      "Error: Unable to locate any files satisfying \"#:\\ProgramFiles\\*.dat\"",
      "About to process line: CopyFile: #:\\ProgramFiles\\Gone.tap to Gone.tap",
      "Checking that directory \"" + app + "\" exists",
      "Error: Unable to locate \"Gone.tap\" in selected directory",
      "About to process line: RmDir: \\ProgramFiles\\Full",
      "Deleting directory \"#:\\ProgramFiles\\Full\"",
      "Error: Failed to delete directory \"#:\\ProgramFiles\\Full\"",
      "About to process line: RmDir: \\ProgramFiles\\Never",
      "Directory \"#:\\ProgramFiles\\Never\" already deleted",
      "About to process line: DeleteFile: \\ProgramFiles\\Gone.tap",
      "Deleting: \\ProgramFiles\\Gone.tap",
      "\"#:\\ProgramFiles\\Gone.tap\" did not exist so unable to delete",
      "About to process line: CopyFile: A.tap to \\ProgramFiles\\",
      "Checking that directory \"#:\\ProgramFiles\" exists",
      "Copying \"A.tap\" to \"#:\\ProgramFiles\\A.tap\"",
      "Successfully copied \"A.tap\" to \"#:\\ProgramFiles\\A.tap\"",
      "About to process line: ",
      "Sorry - not completed satisfactorily",
  };
  EXPECT_EQ(LogFrom(expected.front()), expected);
  EXPECT_EQ(Read(OnDisk("ProgramFiles/Full/Inside.tap")), "still here");
  EXPECT_FALSE(fs::exists(package->Path() / "Gone.tap"));
  EXPECT_EQ(Read(OnDisk("ProgramFiles/A.tap")), "a");
  // The good copy at the end does not clear the earlier failures: the run still ends with the
  // failure message.
  EXPECT_EQ(Outcome(), "Something failed");
}

// The parameter is the name of the server's misbehaviour, handed to StartServer as it is.
class RefusedDownloadTest : public FileActionsOverFtpTest,
                            public ::testing::WithParamInterface<const char*> {};

// A server that sends half of a file and reports success, or file data that comes from another
// address than the server's: the copy failed, and the good local file stays.
TEST_P(RefusedDownloadTest, IsAFailedCopyAndTheLocalFileStays) {
  StartServer(GetParam());
  // The remote file is 10,000 bytes of one letter and the local one a short phrase, so even a
  // partial overwrite would show in the comparison at the end.
  WriteFile(OnDisk("ProgramFiles/Guide.ini"), std::string(10000, 'r'));
  PackageFile("Guide.ini", "good local copy");

  Run("CopyFile: #:\\ProgramFiles\\Guide.ini to Guide.ini\r\n");
  SCOPED_TRACE(Dump());

  const std::string app = package->Path().string();
  // The failure is found while the data is coming in, so it has its own wording, "Failure during
  // copy of", and not the "Error: Failed to copy" seen where a transfer is refused.
  const Lines expected = {
      "About to process line: CopyFile: #:\\ProgramFiles\\Guide.ini to Guide.ini",
      "Checking that directory \"" + app + "\" exists",
      "Copying \"Guide.ini\" to \"" + app + "/Guide.ini\"",
      "Failure during copy of \"Guide.ini\" to \"" + app + "/Guide.ini\"",
      "About to process line: ",
      "Sorry - not completed satisfactorily",
  };
  EXPECT_EQ(LogFrom(expected.front()), expected);
  EXPECT_EQ(Read(package->Path() / "Guide.ini"), "good local copy");
  // Looks for what an abandoned download might leave behind, under a name that starts with a dot.
  // The iterator skips the "." and ".." entries, so they cannot trip the check.
  for (const auto& entry : fs::directory_iterator(package->Path()))
    EXPECT_NE(entry.path().filename().string().front(), '.') << "left: " << entry.path();
  EXPECT_TRUE(ReceiverRun.InstallFailed);
}

INSTANTIATE_TEST_SUITE_P(Servers, RefusedDownloadTest,
                         ::testing::Values("short_retr", "foreign_retr"));

TEST_F(FileActionsOverFtpTest, FirmwareGoesIntoTheFirmwareFolderAndTheRestartIsSent) {
  // The first argument is the system id, which the run reads back out of the file and logs as 456
  // with the model's name.
  const std::string firmware = FirmwareImage(456, BinaryContent(40));
  PackageFile("Source/New.tfd", firmware);
  // LoadFw stops with "Missing TFDown.exe file" when this program is not in the package. Its
  // content does not matter here, since the firmware travels over FTP.
  PackageFile("TFDN_USB.exe", "any program");
  // The folder has to exist beforehand: without it the upload ends in "Firmware download failure",
  // as the NoFirmwareFolder case below shows.
  fs::create_directories(OnDisk("firmware"));

  Run("LoadFw: New.tfd\r\n"
      "ResetToppy:\r\n");
  SCOPED_TRACE(Dump());

  const Lines expected = {
      "About to process line: LoadFw: New.tfd",
      "Firmware file for system id 456 (TF5800PVR)",
      "Firmware download initiated",
      "About to process line: ResetToppy:",
      "Toppy has been instructed to reboot",
      "About to process line: ",
      "Completed satisfactorily",
  };
  EXPECT_EQ(LogFrom(expected.front()), expected);
  EXPECT_EQ(Read(OnDisk("firmware/New.tfd")), firmware);
  // Straight under its own name in the firmware folder, the one name a receiver's server takes.
  EXPECT_EQ(Journaled("CWD /firmware"), 1);
  EXPECT_EQ(Journaled("STOR New.tfd"), 1);
  // Ordinary copies go up under a temporary name and are then renamed with RNFR and RNTO; firmware
  // must skip that step.
  EXPECT_EQ(Journaled("RNTO New.tfd"), 0);
  // A server that keeps the session after the upload is not logged onto again.
  EXPECT_EQ(Journaled("SITE REBOOT"), 1);
  EXPECT_EQ(Journaled("USER toppy"), 1);
  EXPECT_EQ(Outcome(), "All done");
}

// A server that will not rename even once the old file is gone: the file goes up again under its
// own name, the temporary file goes after that, and the copy ends well with nothing left beside
// it. A file of the user's under the name ".~sm" once used for temporary files is not touched.
TEST_F(FileActionsOverFtpTest, ARefusedRenameAfterTheDeleteStillEndsWhole) {
  StartServer("no_rnto");
  // The new file has 10,244 bytes and the old one 20,484, so remains of the old file after the new
  // content would be noticed.
  const std::string tap = BinaryContent(40);
  PackageFile("Source/A.tap", tap);
  WriteFile(OnDisk("ProgramFiles/A.tap"), BinaryContent(80));
  WriteFile(OnDisk("ProgramFiles/A.tap.~sm"), "the user's own");

  Run("CopyFile: A.tap to \\ProgramFiles\\\r\n");
  SCOPED_TRACE(Dump());

  const Lines expected = {
      "About to process line: CopyFile: A.tap to \\ProgramFiles\\",
      "Checking that directory \"#:\\ProgramFiles\" exists",
      "Copying \"A.tap\" to \"#:\\ProgramFiles\\A.tap\"",
      "Successfully copied \"A.tap\" to \"#:\\ProgramFiles\\A.tap\"",
      "About to process line: ",
      "Completed satisfactorily",
  };
  EXPECT_EQ(LogFrom(expected.front()), expected);
  // Compared inside EXPECT_TRUE so that a mismatch does not print thousands of binary bytes into
  // the test output.
  EXPECT_TRUE(Read(OnDisk("ProgramFiles/A.tap")) == tap);
  EXPECT_EQ(Read(OnDisk("ProgramFiles/A.tap.~sm")), "the user's own");
  EXPECT_TRUE(TemporariesOnDisk("ProgramFiles", "A.tap").empty());
  // Journal() shows the changing part of a temporary name as TAG, which lets the searches below
  // use fixed text.
  const Lines journal = Journal();
  const auto plain = std::find(journal.begin(), journal.end(), "STOR /ProgramFiles/A.tap");
  const auto dropped = std::find(journal.begin(), journal.end(), "DELE A.tap.TAG.~sm");
  // Both commands must be present before their order means anything: a missing DELE would give
  // end(), and any found STOR comes before that.
  ASSERT_NE(plain, journal.end());
  ASSERT_NE(dropped, journal.end());
  // By this time the old file has been deleted, so the temporary file is the only whole copy on
  // the receiver until the plain upload is done.
  EXPECT_LT(plain, dropped) << "the temporary file goes only after the plain upload";
  EXPECT_EQ(Journaled("DELE A.tap.~sm"), 0);
  EXPECT_EQ(Outcome(), "All done");
}

struct TFirmwareCase {
  const char* Name;
  // Whether the receiver has the folder that firmware is uploaded into.
  bool FirmwareFolder;
  // Whether the package contains TFDN_USB.exe, which LoadFw asks for before it does anything else.
  bool DownloadProgram;
  Lines Reported;  // between the statement and the next one
};

class FirmwareRefusedTest : public FileActionsOverFtpTest,
                            public ::testing::WithParamInterface<TFirmwareCase> {};

// Each case takes away one of the two things LoadFw needs and leaves the other in place, so the
// reported lines belong to that one cause.
TEST_P(FirmwareRefusedTest, FailsThatStepAndTheRunGoesOn) {
  const TFirmwareCase& c = GetParam();
  if (c.FirmwareFolder) fs::create_directories(OnDisk("firmware"));
  if (c.DownloadProgram) PackageFile("TFDN_USB.exe", "any program");
  PackageFile("Source/New.tfd", FirmwareImage(406, "image"));

  // The message statement is there to be reached: its line in the log proves that the failed
  // firmware step did not end the run.
  Run("LoadFw: New.tfd\r\n"
      "ShowMessage: after the firmware [0]\r\n");
  SCOPED_TRACE(Dump());

  Lines expected = {"About to process line: LoadFw: New.tfd"};
  expected.insert(expected.end(), c.Reported.begin(), c.Reported.end());
  expected.push_back("About to process line: ShowMessage: after the firmware [0]");
  const Lines log = LogFrom(expected.front());
  // Only the beginning of the log is compared, five lines without the folder and three without the
  // program. The min() keeps the range inside a log that turned out shorter, which then fails as
  // unequal instead of reading past the end.
  EXPECT_EQ(Lines(log.begin(), log.begin() + std::min(log.size(), expected.size())), expected);
  EXPECT_TRUE(Logged("Sorry - not completed satisfactorily"));
  EXPECT_FALSE(fs::exists(OnDisk("firmware/New.tfd")));
  // In both cases the step fails before any data is offered, so no STOR for the firmware may reach
  // the server.
  EXPECT_EQ(Journaled("STOR New.tfd"), 0);
}

// The two cases fail at different depths. Without the folder, the file is identified and the
// download announced before it fails; without the program, not even the system id is logged.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwareRefusedTest,
    ::testing::Values(TFirmwareCase{"NoFirmwareFolder",
                                    false,
                                    true,
                                    {"Firmware file for system id 406 (TF5000PVR or TF5500PVR)",
                                     "Firmware download initiated", "Firmware download failure"}},
                      TFirmwareCase{"NoDownloadProgram", true, false, {"Missing TFDown.exe file"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Test mode works in "TProgramFiles", made when the link opens, and neither restarts the
// receiver nor hands it firmware, though both say they did.
TEST_F(FileActionsOverFtpTest, TestModeWorksInItsOwnFolderAndLeavesTheReceiverAlone) {
  PackageFile("Source/A.tap", "a");
  PackageFile("Source/New.tfd", FirmwareImage(39321, "image"));
  PackageFile("TFDN_USB.exe", "any program");
  // The folder and the download program are both present, so test mode is the only thing that can
  // keep the firmware from going up.
  fs::create_directories(OnDisk("firmware"));

  // UseTestMode comes first and changes the statements after it: ProgramFiles in the script is
  // already logged as TProgramFiles in the "About to process line" text.
  Run("UseTestMode\r\n"
      "CopyFile: A.tap to #:\\ProgramFiles\\\r\n"
      "LoadFw: New.tfd\r\n"
      "ResetToppy:\r\n");
  SCOPED_TRACE(Dump());

  EXPECT_TRUE(fs::is_directory(OnDisk("TProgramFiles")));
  // Made when the link opened, before the first statement ran.
  const Lines journal = Journal();
  const auto made = std::find(journal.begin(), journal.end(), "MKD TProgramFiles");
  EXPECT_NE(made, journal.end());
  EXPECT_LT(made, std::find(journal.begin(), journal.end(), "STOR /TProgramFiles/A.tap.TAG.~sm"));
  const Lines expected = {
      "About to process line: CopyFile: A.tap to #:\\TProgramFiles\\",
      "Checking that directory \"#:\\TProgramFiles\" exists",
      "Copying \"A.tap\" to \"#:\\TProgramFiles\\A.tap\"",
      "Successfully copied \"A.tap\" to \"#:\\TProgramFiles\\A.tap\"",
      "About to process line: LoadFw: New.tfd",
      "Firmware file for system id 39321 (any model)",
      "Firmware download initiated",
      "About to process line: ResetToppy:",
      "Toppy has been instructed to reboot",
      "About to process line: ",
      "Completed satisfactorily",
  };
  EXPECT_EQ(LogFrom(expected.front()), expected);
  EXPECT_EQ(Read(OnDisk("TProgramFiles/A.tap")), "a");
  EXPECT_FALSE(fs::exists(OnDisk("ProgramFiles/A.tap")));
  // The log says that the download was initiated, so only the disk and the journal can show that
  // nothing was sent.
  EXPECT_FALSE(fs::exists(OnDisk("firmware/New.tfd")));
  EXPECT_EQ(Journaled("SITE REBOOT"), 0);
}

}  // namespace
