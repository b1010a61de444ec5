// What a statement costs on the wire: the commands the server receives for wildcard copies up
// and down, each one a round trip to a receiver that may sit behind a slow network, and what a
// folder changed by another client during a statement does to the copies after the change.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "FtpRunTest.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

constexpr int kFiles = 3;

std::string Numbered(const std::string& stem, int i, const std::string& type) {
  return stem + std::to_string(i) + type;
}

class CommandsOverFtpTest : public TFtpRunTest {
 protected:
  // Files to go up in the package, files to come down on the receiver, and the folder the
  // uploads go into.
  void SetUp() override {
    TFtpRunTest::SetUp();
    for (int i = 0; i < kFiles; ++i) {
      PackageFile("Source/" + Numbered("F", i, ".tap"), std::string(2000, char('a' + i)));
      WriteOnDisk("ProgramFiles/Sub/" + Numbered("D", i, ".dat"), std::string(2000, char('0' + i)));
    }
    fs::create_directories(OnDisk("ProgramFiles/Up"));
  }

  void WriteOnDisk(const std::string& relative, const std::string& content) {
    fs::create_directories(OnDisk(relative).parent_path());
    std::ofstream(OnDisk(relative), std::ios::binary) << content;
  }

  // The journal with the data connection's address left out: it changes from run to run.
  Lines Commands() const {
    Lines commands = Journal();
    for (std::string& command : commands)
      if (command.rfind("PORT ", 0) == 0) command = "PORT";
    return commands;
  }
};

TEST_F(CommandsOverFtpTest, AWildcardCopyAsksForEachFolderOnceAndMovesEachFileWithoutExtraSteps) {
  Run("MsgTime: 0\r\n"
      "CopyFile: *.tap to \\ProgramFiles\\Up\\\r\n"
      "CopyFile: #:\\ProgramFiles\\Sub\\*.dat to Saved.dat\r\n");
  SCOPED_TRACE(Dump());

  // Log-in and the connection check; once the link answers, the receiver's free space is asked
  // once for the run.
  Lines expected = {"USER toppy", "PASS ****", "TYPE I", "CWD /", "PWD", "PORT", "LIST", "STAT"};
  // Up: the folder test lists the parent once, the folder is made current once, and each file
  // goes up under its temporary name and takes its own.
  for (const char* command :
       {"CWD /ProgramFiles", "PWD", "PORT", "LIST", "CWD /ProgramFiles/Up", "PWD"})
    expected.push_back(command);
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = Numbered("F", i, ".tap");
    expected.insert(expected.end(), {"PORT", "STOR /ProgramFiles/Up/" + name + ".TAG.~sm",
                                     "RNFR " + name + ".TAG.~sm", "RNTO " + name});
  }
  // Down: the folder test and the search list once each; the listing gives every size, so
  // each file is one transfer.
  for (const char* command :
       {"CWD /ProgramFiles", "PWD", "PORT", "LIST", "CWD /ProgramFiles/Sub", "PWD", "PORT", "LIST"})
    expected.push_back(command);
  for (int i = 0; i < kFiles; ++i)
    expected.insert(expected.end(), {"PORT", "RETR /ProgramFiles/Sub/" + Numbered("D", i, ".dat")});
  expected.push_back("QUIT");
  EXPECT_EQ(Commands(), expected);

  for (int i = 0; i < kFiles; ++i)
    EXPECT_EQ(Read(OnDisk("ProgramFiles/Up/" + Numbered("F", i, ".tap"))),
              std::string(2000, char('a' + i)));
  EXPECT_EQ(Read(package->Path() / "Saved.dat"), std::string(2000, char('0' + kFiles - 1)));
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}

// A keep-alive between two files of a statement: the server may have dropped the quiet
// connection's state or another client may be at work, so the file after it finds its folder
// and its listing afresh.
TEST_F(CommandsOverFtpTest, AfterAKeepAliveTheStatementAsksAfresh) {
  // Each file's messages take long enough for the minute's keep-alive to come between files.
  Run("MsgTime: 25\r\n"
      "CopyFile: #:\\ProgramFiles\\Sub\\*.dat to Saved.dat\r\n");
  SCOPED_TRACE(Dump());

  const Lines commands = Commands();
  ASSERT_GE(Journaled("REST 0"), 1);
  for (auto at = commands.begin(); at != commands.end(); ++at) {
    if (*at != "REST 0") continue;
    const auto retr = std::find_if(at, commands.end(),
                                   [](const std::string& c) { return c.rfind("RETR ", 0) == 0; });
    if (retr == commands.end()) continue;
    EXPECT_EQ(Lines(at + 1, retr), (Lines{"CWD /ProgramFiles/Sub", "PWD", "PORT", "LIST", "PORT"}))
        << "after the keep-alive at " << (at - commands.begin());
  }
  EXPECT_EQ(Read(package->Path() / "Saved.dat"), std::string(2000, char('0' + kFiles - 1)));
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}

// The server goes away between two files: nothing asks for the folder again, so the next
// upload is the first to meet the lost link and fails; the files after it find the link gone.
TEST_F(CommandsOverFtpTest, AServerLostBetweenTwoFilesFailsTheNextCopyAndTheFolderTestAfterIt) {
  loop.When(
      [this] {
        return Logged("Successfully copied \"F0.tap\" to \"#:\\ProgramFiles\\Up\\F0.tap\"");
      },
      [this] { server->Kill(); });

  Run("MsgTime: 0\r\n"
      "CopyFile: *.tap to \\ProgramFiles\\Up\\\r\n");
  SCOPED_TRACE(Dump());

  const std::string lost = "The connection to the FTP server was lost: ";
  const Lines expected = {
      "Checking that directory \"#:\\ProgramFiles\\Up\" exists",
      "Copying \"F1.tap\" to \"#:\\ProgramFiles\\Up\\F1.tap\"",
      lost,
      "Error: Failed to copy \"F1.tap\" to \"#:\\ProgramFiles\\Up\\F1.tap\"",
      "Checking that directory \"#:\\ProgramFiles\\Up\" exists",
      "Error: Destination directory \"#:\\ProgramFiles\\Up\" does not exist",
      "About to process line: ",
      "Sorry - not completed satisfactorily",
  };
  Lines log = LogFrom("Successfully copied \"F0.tap\" to \"#:\\ProgramFiles\\Up\\F0.tap\"");
  // The cause is said once, before the first failure; its reason is the socket's own words.
  for (std::string& line : log)
    if (line.rfind(lost, 0) == 0) line = lost;
  EXPECT_EQ(Lines(log.begin() + 1, log.end()), expected);
  EXPECT_EQ(Read(OnDisk("ProgramFiles/Up/F0.tap")), std::string(2000, 'a'));
  EXPECT_FALSE(fs::exists(OnDisk("ProgramFiles/Up/F1.tap")));
  EXPECT_TRUE(ReceiverRun.InstallFailed);
}

// Another client removes a file after the listing was taken: its copy fails, the one after it
// works from a fresh listing, and the local file keeps what the last good copy brought.
TEST_F(CommandsOverFtpTest, AFileRemovedDuringTheStatementFailsItsCopyAndNothingElse) {
  const std::string app = package->Path().string();
  loop.When(
      [this, app] { return Logged("Successfully copied \"D0.dat\" to \"" + app + "/Saved.dat\""); },
      [this] { fs::remove(OnDisk("ProgramFiles/Sub/D1.dat")); });

  Run("MsgTime: 0\r\n"
      "CopyFile: #:\\ProgramFiles\\Sub\\*.dat to Saved.dat\r\n");
  SCOPED_TRACE(Dump());

  const Lines expected = {
      "Copying \"D1.dat\" to \"" + app + "/Saved.dat\"",
      "File copy exception failure",
      "Error: Failed to copy \"D1.dat\" to \"" + app + "/Saved.dat\"",
      "Checking that directory \"" + app + "\" exists",
      "Copying \"D2.dat\" to \"" + app + "/Saved.dat\"",
      "Successfully copied \"D2.dat\" to \"" + app + "/Saved.dat\"",
  };
  const Lines log = LogFrom(expected.front());
  EXPECT_EQ(Lines(log.begin(), log.begin() + std::min(log.size(), expected.size())), expected);
  EXPECT_EQ(Read(package->Path() / "Saved.dat"), std::string(2000, '2'));
  EXPECT_TRUE(ReceiverRun.InstallFailed);
  EXPECT_EQ(Journaled("CWD /ProgramFiles/Sub"), 2) << "the failure forgot the folder";
}

}  // namespace
