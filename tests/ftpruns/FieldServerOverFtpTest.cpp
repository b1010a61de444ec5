// Whole runs against the stand-in for the field's own FTP server (the box in front of the
// receiver): firmware flashed under its own name and the session the server ends after it,
// empty folders answered "550 No files found.", and the free space its STAT reply gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "FtpRunTest.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

const std::string kFirmware = FirmwareImage(406, std::string(300000, 'f'));
const char* const kFirmwareLine = "Firmware file for system id 406 (TF5000PVR or TF5500PVR)";

class FieldServerTest : public TFtpRunTest {
 protected:
  void WriteOnDisk(const std::string& relative, const std::string& content) {
    fs::create_directories(OnDisk(relative).parent_path());
    std::ofstream(OnDisk(relative), std::ios::binary) << content;
  }
  // The log-on that follows the session's end after a firmware upload.
  Lines LogOnAgain() const {
    return {"Trying to open FTP connection to server: \"127.0.0.1\", User: \"toppy\", and port " +
                std::to_string(server->Port()),
            "Trying to open connection to ftp server", "Successfully logged onto server"};
  }
  // The journal with what changes from run to run made plain: the data connection's address
  // and the part of an upload's temporary name that may be drawn at random.
  Lines Commands() const {
    static const std::regex temporary(R"((\.[A-Za-z0-9_-]{6})?\.~sm)");
    Lines commands = server->Journal();
    for (std::string& command : commands) {
      if (command.rfind("PORT ", 0) == 0) command = "PORT";
      command = std::regex_replace(command, temporary, ".~sm");
    }
    return commands;
  }
};

class PackageWithFirmwareTest : public FieldServerTest,
                                public ::testing::WithParamInterface<bool> {};

// A TAP, the firmware and the restart: against the field's server the firmware goes straight
// to its name, the server ends the session, and the restart is sent on a new one. The plain
// server keeps its session, and the log is the same but for the new log-on.
TEST_P(PackageWithFirmwareTest, CopiesFlashesAndRestarts) {
  const bool field = GetParam();
  if (field)
    StartFieldServer();
  else
    fs::create_directories(OnDisk("firmware"));
  PackageFile("Source/A.tap", "a tap");
  PackageFile("Source/New.tfd", kFirmware);
  PackageFile("TFDN_USB.exe", "any program");

  Run("CopyFile: A.tap to \\ProgramFiles\\\r\n"
      "LoadFw: New.tfd\r\n"
      "ResetToppy:\r\n");
  SCOPED_TRACE(Dump());

  Lines expected = {
      "About to process line: CopyFile: A.tap to \\ProgramFiles\\",
      "Checking that directory \"#:\\ProgramFiles\" exists",
      "Copying \"A.tap\" to \"#:\\ProgramFiles\\A.tap\"",
      "Successfully copied \"A.tap\" to \"#:\\ProgramFiles\\A.tap\"",
      "About to process line: LoadFw: New.tfd",
      kFirmwareLine,
      "Firmware download initiated",
      "About to process line: ResetToppy:",
  };
  if (field) {
    const Lines again = LogOnAgain();
    expected.insert(expected.end(), again.begin(), again.end());
  }
  for (const char* line : {"Toppy has been instructed to reboot",
                           "About to process line: ", "Completed satisfactorily"})
    expected.push_back(line);
  EXPECT_EQ(LogFrom(expected.front()), expected);
  EXPECT_EQ(Read(OnDisk("ProgramFiles/A.tap")), "a tap");
  EXPECT_EQ(Read((field ? flashed->Path() : OnDisk("firmware")) / "New.tfd"), kFirmware);
  EXPECT_EQ(Outcome(), "All done");

  if (!field) return;
  // Every command of the install, so that a change in how the firmware goes up shows here.
  const Lines commands = {
      "USER toppy",
      "PASS ****",
      "TYPE I",
      "CWD /",
      "PWD",
      "PORT",
      "LIST",  // the check
      "STAT",  // the free space, once the link answers
      "CWD /",
      "PWD",
      "PORT",
      "LIST",
      "CWD /ProgramFiles",
      "PWD",
      "PORT",
      "STOR /ProgramFiles/A.tap.~sm",
      "RNFR A.tap.~sm",
      "RNTO A.tap",  // the TAP
      "CWD /firmware",
      "PWD",
      "PORT",
      "STOR New.tfd",  // the firmware
      "USER toppy",
      "PASS ****",
      "TYPE I",
      "SITE REBOOT",  // a new session
      "QUIT",
  };
  EXPECT_EQ(Commands(), commands);
}

INSTANTIATE_TEST_SUITE_P(Servers, PackageWithFirmwareTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Field" : "Plain"; });

struct TFlashCase {
  const char* Name;
  TFieldServerOptions Options;
  bool Loaded;
  Lines Reported;  // between "Firmware download initiated" and the next statement
};

class FlashOutcomeTest : public FieldServerTest,
                         public ::testing::WithParamInterface<TFlashCase> {};

// However the upload ends, the session the server ends is logged onto again by the next
// operation, and the run goes on.
TEST_P(FlashOutcomeTest, TheNextOperationLogsOnAgain) {
  const TFlashCase& c = GetParam();
  StartFieldServer(c.Options);
  // A flash takes longer than any other reply may: a short time limit shows that its reply is
  // waited for all the same.
  UseClientTimeout(std::chrono::milliseconds(1000));
  PackageFile("Source/New.tfd", kFirmware);
  PackageFile("TFDN_USB.exe", "any program");

  Run("LoadFw: New.tfd\r\n"
      "MkDir: \\ProgramFiles\\After\r\n");
  SCOPED_TRACE(Dump());

  Lines expected = {"About to process line: LoadFw: New.tfd", kFirmwareLine,
                    "Firmware download initiated"};
  expected.insert(expected.end(), c.Reported.begin(), c.Reported.end());
  expected.push_back("About to process line: MkDir: \\ProgramFiles\\After");
  const Lines again = LogOnAgain();
  expected.insert(expected.end(), again.begin(), again.end());
  for (const char* line :
       {"Making directory \"#:\\ProgramFiles\\After\"",
        "Succesfully made directory \"#:\\ProgramFiles\\After\"", "About to process line: "})
    expected.push_back(line);
  expected.push_back(c.Loaded ? "Completed satisfactorily"
                              : "Sorry - not completed satisfactorily");
  Lines logged = LogFrom(expected.front());
  const std::string lost = "The connection to the FTP server was lost: ";
  for (std::string& line : logged)
    if (line.rfind(lost, 0) == 0) line = lost;
  EXPECT_EQ(logged, expected);
  EXPECT_TRUE(fs::is_directory(OnDisk("ProgramFiles/After")));
  EXPECT_EQ(Journaled("USER toppy"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlashOutcomeTest,
    ::testing::Values(
        TFlashCase{"SlowFlash", {.FlashDelay = 1.5}, true, {}},
        TFlashCase{"FlashFails", {.Flash = "fail"}, false, {"Firmware download failure"}},
        TFlashCase{"CutInTheData",
                   {.Flash = "cut"},
                   false,
                   {"The connection to the FTP server was lost: ", "Firmware download failure"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A server that cannot be reached again after the flash: the operation fails with its own
// message, the keep-alive meanwhile says nothing, and the log-on is tried once only.
TEST_F(FieldServerTest, ALogOnAgainThatFailsFailsTheOperation) {
  StartFieldServer();
  PackageFile("Source/New.tfd", kFirmware);
  PackageFile("TFDN_USB.exe", "any program");
  loop.When([this] { return form->YesButton->Visible(); },
            [this] {
              server->Kill();
              loop.At(loop.Now() + 130, [this] { form->YesButton->Click(); });
            });
  Run("LoadFw: New.tfd\r\n"
      "UserConditional: Go on?\r\n"
      "ResetToppy:\r\n"
      "MkDir: \\ProgramFiles\\After\r\n"
      "Else:\r\n"
      "EndCondition:\r\n");
  SCOPED_TRACE(Dump());

  const Lines expected = {
      "About to process line: ResetToppy:",
      LogOnAgain()[0],
      LogOnAgain()[1],
      "Reboot exception failure",
      "About to process line: MkDir: \\ProgramFiles\\After",
      "Making directory \"#:\\ProgramFiles\\After\"",
      "Error: Failed to make directory \"#:\\ProgramFiles\\After\"",
  };
  const Lines logged = LogFrom(expected.front());
  ASSERT_GE(logged.size(), expected.size());
  EXPECT_EQ(Lines(logged.begin(), logged.begin() + expected.size()), expected);
  EXPECT_EQ(CountLogged("Trying to open connection to ftp server"), 2);
  EXPECT_FALSE(Logged("Toppy has been instructed to reboot"));
  EXPECT_EQ(Outcome(), "Something failed");
}

// A folder with no entry is answered "550 No files found.": it is an empty folder, so a copy
// into it, a delete of its last file and a search in it all work as in any folder.
TEST_F(FieldServerTest, AnEmptyFolderIsAFolder) {
  StartFieldServer();
  fs::create_directories(OnDisk("ProgramFiles/Empty"));
  PackageFile("Source/A.tap", "a");

  Run("CopyFile: A.tap to \\ProgramFiles\\Empty\\ :NoOverwrite\r\n"
      "DeleteFile: \\ProgramFiles\\Empty\\A.tap\r\n"
      "CopyFile: #:\\ProgramFiles\\Empty\\*.dat to Saved.dat\r\n"
      "RmDir: \\ProgramFiles\\Empty\r\n");
  SCOPED_TRACE(Dump());

  const Lines expected = {
      "About to process line: CopyFile: A.tap to \\ProgramFiles\\Empty\\ :NoOverwrite",
      "Checking that directory \"#:\\ProgramFiles\\Empty\" exists",
      "Copying \"A.tap\" to \"#:\\ProgramFiles\\Empty\\A.tap\"",
      "Successfully copied \"A.tap\" to \"#:\\ProgramFiles\\Empty\\A.tap\"",
      "About to process line: DeleteFile: \\ProgramFiles\\Empty\\A.tap",
      "Deleting: \\ProgramFiles\\Empty\\A.tap",
      "Successfully deleted \"#:\\ProgramFiles\\Empty\\A.tap\"",
      "About to process line: CopyFile: #:\\ProgramFiles\\Empty\\*.dat to Saved.dat",
      "Error: Unable to locate any files satisfying \"#:\\ProgramFiles\\Empty\\*.dat\"",
      "About to process line: RmDir: \\ProgramFiles\\Empty",
      "Deleting directory \"#:\\ProgramFiles\\Empty\"",
      "Succesfully deleted directory \"#:\\ProgramFiles\\Empty\"",
      "About to process line: ",
      "Sorry - not completed satisfactorily",
  };
  EXPECT_EQ(LogFrom(expected.front()), expected);
  EXPECT_FALSE(fs::exists(OnDisk("ProgramFiles/Empty")));
  EXPECT_GE(Journaled("LIST"), 3);
}

struct TFullDiskCase {
  const char* Name;
  bool Field;
  std::string Cause;  // the cause line, up to where the server's own words begin
};

class FullDiskOverFtpTest : public FieldServerTest,
                            public ::testing::WithParamInterface<TFullDiskCase> {};

// The field's server tells the free space before the upload, which is then not started; the
// plain server refuses the upload's data. Either way the old file stays byte for byte.
TEST_P(FullDiskOverFtpTest, KeepsTheOldFile) {
  const TFullDiskCase& c = GetParam();
  if (c.Field)
    StartFieldServer({.FreeKib = 64});
  else
    StartServer("disk_full");
  const std::string old = FirmwareImage(0, std::string(5000, 'o'));
  WriteOnDisk("ProgramFiles/Big.tap", old);
  PackageFile("Source/Big.tap", std::string(100000, 'n'));

  Run("CopyFile: Big.tap to \\ProgramFiles\\\r\n");
  SCOPED_TRACE(Dump());

  const Lines expected = {
      "About to process line: CopyFile: Big.tap to \\ProgramFiles\\",
      "Checking that directory \"#:\\ProgramFiles\" exists",
      "Copying \"Big.tap\" to \"#:\\ProgramFiles\\Big.tap\"",
      c.Cause,
      "Error: Failed to copy \"Big.tap\" to \"#:\\ProgramFiles\\Big.tap\"",
      "About to process line: ",
      "Sorry - not completed satisfactorily",
  };
  Lines logged = LogFrom(expected.front());
  for (std::string& line : logged)
    if (line.rfind(c.Cause, 0) == 0) line = c.Cause;
  EXPECT_EQ(logged, expected);
  EXPECT_EQ(Read(OnDisk("ProgramFiles/Big.tap")), old);
  if (c.Field) {
    // Once when the link answers, and again before the upload that comes close to the figure.
    EXPECT_EQ(Journaled("STAT"), 2);
    const Lines commands = Commands();
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                            [](const std::string& c) { return c.rfind("STOR", 0) == 0; }),
              0)
        << "never started";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, FullDiskOverFtpTest,
    ::testing::Values(
        TFullDiskCase{"Field", true,
                      "The receiver's disk is full: \"Big.tap\" needs 98 KiB, 64 KiB are free"},
        TFullDiskCase{"Plain", false, "The receiver's disk is full: STOR command failed: 552"}),
    [](const auto& info) { return std::string(info.param.Name); });

class UnreadableStatusTest : public FieldServerTest,
                             public ::testing::WithParamInterface<TFieldServerOptions> {};

// A STAT reply that gives no usable figure leaves the upload unchecked, and the session goes
// on: the next statement works on it.
TEST_P(UnreadableStatusTest, LeavesTheUploadUncheckedAndTheSessionUp) {
  StartFieldServer(GetParam());
  PackageFile("Source/A.tap", std::string(100000, 'a'));

  Run("CopyFile: A.tap to \\ProgramFiles\\\r\n"
      "MkDir: \\ProgramFiles\\After\r\n");
  SCOPED_TRACE(Dump());

  EXPECT_TRUE(Logged("Successfully copied \"A.tap\" to \"#:\\ProgramFiles\\A.tap\""));
  EXPECT_TRUE(Logged("Succesfully made directory \"#:\\ProgramFiles\\After\""));
  EXPECT_EQ(Read(OnDisk("ProgramFiles/A.tap")), std::string(100000, 'a'));
  EXPECT_EQ(Journaled("STAT"), 1);
  EXPECT_EQ(Journaled("USER toppy"), 1) << "the same session throughout";
  EXPECT_EQ(Outcome(), "All done");
}

INSTANTIATE_TEST_SUITE_P(Replies, UnreadableStatusTest,
                         ::testing::Values(TFieldServerOptions{.FreeKib = 64, .Stat = "no_number"},
                                           TFieldServerOptions{.FreeKib = 64, .Stat = "negative"},
                                           TFieldServerOptions{.FreeKib = 64,
                                                               .Stat = "twenty_digits"},
                                           TFieldServerOptions{.FreeKib = 64, .Stat = "huge"},
                                           TFieldServerOptions{.FreeKib = 64, .Stat = "refused"},
                                           TFieldServerOptions{.FreeKib = std::nullopt}),
                         [](const auto& info) {
                           return info.param.FreeKib ? info.param.Stat
                                                     : std::string("UnableToGetSize");
                         });

}  // namespace
