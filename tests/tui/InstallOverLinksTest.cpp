// The real program in the terminal installing onto a receiver: over USB through the receiver
// simulator standing in as the USB library, and over FTP to a test server on 127.0.0.1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ProgramRun.h"
#include "ReceiverFtpServer.h"

namespace fs = std::filesystem;

namespace {

const char* const kScript =
    "Title: Link Run\r\nMsgTime: 0.05\r\nSuccessMsg: Installed over the link\r\n"
    "CopyFile: Example.tap to \\ProgramFiles\\\r\n"
    "MkDir: \\ProgramFiles\\Made\r\n";

class InstallOverLinksTest : public TProgramRunTest {
 protected:
  void SetUp() override {
    TProgramRunTest::SetUp();
    if (HasFatalFailure()) return;
    KeepSettingsInScratch();
    fs::create_directories(disk.Path() / "ProgramFiles");
    package.Write("Source/Example.tap", tap);
    WriteScript(kScript);
  }

  // Runs the script to its closing prompt and closes with Enter; the exit status.
  int RunToTheEnd() {
    auto child = Start();
    EXPECT_TRUE(Drive(*child)) << child->Output();
    child->Write("\n");
    const int status = child->Wait(30);
    output = child->Output();
    return status;
  }

  // The log file: its heading, the link's own lines, then the script's, the same on any link.
  void ExpectLog(const std::vector<std::string>& linkLines) const {
    std::vector<std::string> expected = {"Log file for installation of Link Run", "",
                                         "Title set to \"Link Run\""};
    expected.insert(expected.end(), linkLines.begin(), linkLines.end());
    expected.insert(expected.end(),
                    {
                        "Communicating with Toppy OK",
                        "About to process line: MsgTime: 0.05",
                        "About to process line: SuccessMsg: Installed over the link",
                        "About to process line: CopyFile: Example.tap to \\ProgramFiles\\",
                        "Checking that directory \"#:\\ProgramFiles\" exists",
                        "Copying \"Example.tap\" to \"#:\\ProgramFiles\\Example.tap\"",
                        "Successfully copied \"Example.tap\" to \"#:\\ProgramFiles\\Example.tap\"",
                        "About to process line: MkDir: \\ProgramFiles\\Made",
                        "Making directory \"#:\\ProgramFiles\\Made\"",
                        "Succesfully made directory \"#:\\ProgramFiles\\Made\"",
                        "About to process line: ",
                        "Installed over the link",
                    });
    auto log = LogLines("Link Run");
    ASSERT_GE(log.size(), 2u) << output;
    EXPECT_TRUE(IsDateLine(log[1])) << log[1];
    log.erase(log.begin() + 1);
    EXPECT_EQ(log, expected) << output;
  }

  const std::string tap = BinaryContent(70000);
  ScratchFolder disk;
  std::string output;
};

}  // namespace

TEST_F(InstallOverLinksTest, OverUsbTheFileArrivesOnTheSimulatedDiskAndTheLogSaysSo) {
  ASSERT_TRUE(fs::exists(STOWMASTER_RECEIVER_SIM)) << "needs the receiver simulator";
  environment.Set("STOWMASTER_USB_LIBRARY", STOWMASTER_RECEIVER_SIM);
  environment.Set("STOWMASTER_SIM_DISK", disk.Path().string());
  package.Write("Stowmaster.ini",
                "[Comms Settings]\r\nMode=0\r\n[Application Settings]\r\nNoConfigScreens=1\r\n");

  EXPECT_EQ(RunToTheEnd(), 1) << output;
  EXPECT_EQ(ReadFile(disk.Path() / "ProgramFiles/Example.tap"), tap);
  EXPECT_TRUE(fs::is_directory(disk.Path() / "ProgramFiles/Made"));
  ExpectLog({
      "Checking communication with the Toppy",
      "Found TFDLL.DLL.",
      "Checking communication with the Toppy",
      "Trying to detect Topfield device...",
      "Topfield device found. Ready to proceed.",
  });
}

TEST_F(InstallOverLinksTest, OverFtpTheFileArrivesOnTheServerAndThePasswordStaysOutOfTheLog) {
  ScratchFolder journal;
  TReceiverFtpServer server("normal", disk.Path(), journal.Path() / "journal.txt");
  // A password in clear text is taken as it stands: it does not decode as a protected one.
  package.Write("Stowmaster.ini",
                "[Comms Settings]\r\nMode=2\r\n[FTP Settings]\r\nIP Field 1=127\r\n"
                "IP Field 2=0\r\nIP Field 3=0\r\nIP Field 4=1\r\nServer Name=receiver\r\n"
                "IDType=0\r\nPort=" +
                    std::to_string(server.Port()) + "\r\nUsername=" + TReceiverFtpServer::kUser +
                    "\r\nPassword=" + TReceiverFtpServer::kPassword +
                    "\r\n[Application Settings]\r\nNoConfigScreens=1\r\n");

  EXPECT_EQ(RunToTheEnd(), 1) << output;
  EXPECT_EQ(ReadFile(disk.Path() / "ProgramFiles/Example.tap"), tap);
  EXPECT_TRUE(fs::is_directory(disk.Path() / "ProgramFiles/Made"));
  const std::string log = ReadFile(package.Path() / "Link Run_log.txt");
  EXPECT_EQ(log.find(TReceiverFtpServer::kPassword), std::string::npos) << log;
  EXPECT_EQ(output.find(TReceiverFtpServer::kPassword), std::string::npos) << output;
  ExpectLog({
      "Checking communication with the Toppy",
      "Trying to open FTP connection to server: \"127.0.0.1\", User: \"toppy\", and port " +
          std::to_string(server.Port()),
      "Trying to open connection to ftp server",
      "Successfully logged onto server",
  });
}

// A link that breaks or refuses the work: the failure messages stay as they are, and the one
// that the cause led to first is preceded by one line saying what happened.
class LinkFailureTest : public InstallOverLinksTest {
 protected:
  void SetUp() override {
    InstallOverLinksTest::SetUp();
    if (IsSkipped()) return;
    // Two failures after the cause, and no more: each keeps its five seconds on screen.
    WriteScript(
        "Title: Link Run\r\nMsgTime: 0.05\r\nUserConditional: Go on?\r\n"
        "  CopyFile: Example.tap to \\ProgramFiles\\\r\n  MkDir: \\ProgramFiles\\Made\r\n"
        "EndCondition:\r\n");
  }

  // Runs to the end, doing what the test asks when the question comes.
  void RunWith(const std::function<void()>& atTheQuestion) {
    auto child = Start();
    // The question waits on its prompt line, which ends only once it is answered.
    ASSERT_TRUE(child->WaitFor("[y/n]", kRunLimit)) << child->Output();
    driven = child->Output().find("[y/n]") + 5;
    atTheQuestion();
    child->Write("y\n");
    ASSERT_TRUE(Drive(*child)) << child->Output();
    child->Write("\n");
    EXPECT_EQ(child->Wait(30), 1) << child->Output();
    output = child->Output();
  }

  // The log's lines that begin with the cause, each with the line after it.
  std::vector<std::pair<std::string, std::string>> CauseLines(const std::string& cause) const {
    const auto log = LogLines("Link Run");
    std::vector<std::pair<std::string, std::string>> found;
    for (std::size_t i = 0; i + 1 < log.size(); ++i)
      if (log[i].rfind(cause, 0) == 0) found.emplace_back(log[i], log[i + 1]);
    return found;
  }
};

TEST_F(LinkFailureTest, OverFtpALostConnectionAFullDiskAndDeniedAccessAreNamedOnce) {
  const struct {
    const char* Mode;
    bool KillAtTheQuestion;
    std::string Cause;
    std::string Failure;
  } cases[] = {
      {"normal", true, "The connection to the FTP server was lost: ",
       "Error: Destination directory \"#:\\ProgramFiles\" does not exist"},
      {"disk_full", false, "The receiver's disk is full: ",
       "Error: Failed to copy \"Example.tap\" to \"#:\\ProgramFiles\\Example.tap\""},
      {"read_only", false, "Access was denied by the FTP server: ",
       "Error: Failed to copy \"Example.tap\" to \"#:\\ProgramFiles\\Example.tap\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mode);
    ScratchFolder journal;
    TReceiverFtpServer server(c.Mode, disk.Path(), journal.Path() / "journal.txt");
    package.Write("Stowmaster.ini",
                  "[Comms Settings]\r\nMode=2\r\n[FTP Settings]\r\nIP Field 1=127\r\n"
                  "IP Field 2=0\r\nIP Field 3=0\r\nIP Field 4=1\r\nIDType=0\r\nPort=" +
                      std::to_string(server.Port()) + "\r\nUsername=" + TReceiverFtpServer::kUser +
                      "\r\nPassword=" + TReceiverFtpServer::kPassword +
                      "\r\n[Application Settings]\r\nNoConfigScreens=1\r\n");
    RunWith([&] {
      if (c.KillAtTheQuestion) server.Kill();
    });
    const auto found = CauseLines(c.Cause);
    ASSERT_EQ(found.size(), 1u) << output;
    EXPECT_EQ(found[0].second, c.Failure) << found[0].first;
    fs::remove(package.Path() / "Link Run_log.txt");
  }
}

TEST_F(LinkFailureTest, OverUsbAnUnpluggedReceiverAndAFullDiskAreNamedOnce) {
  if (!fs::exists(STOWMASTER_RECEIVER_SIM)) GTEST_SKIP() << "needs the receiver simulator";
  environment.Set("STOWMASTER_USB_LIBRARY", STOWMASTER_RECEIVER_SIM);
  environment.Set("STOWMASTER_SIM_DISK", disk.Path().string());
  package.Write("Stowmaster.ini",
                "[Comms Settings]\r\nMode=0\r\n[Application Settings]\r\nNoConfigScreens=1\r\n");
  const std::string copyFailed =
      "Failure during copy of \"Example.tap\" to \"#:\\ProgramFiles\\Example.tap\"";
  const std::string notStarted =
      "Error: Failed to copy \"Example.tap\" to \"#:\\ProgramFiles\\Example.tap\"";
  const std::string noFolder = "Error: Destination directory \"#:\\ProgramFiles\" does not exist";
  const struct {
    const char* Fault;
    std::string Cause;
    std::vector<std::string> Next;  // the removal notice may come just before the transfer's
                                    // end or just after it
  } cases[] = {
      {"remove-during-transfer",
       "The USB connection to the Toppy was lost: the receiver was unplugged or switched off",
       {copyFailed, noFolder}},
      {"low-space",
       "The receiver's disk is full: \"Example.tap\" needs 69 KiB, 64 KiB are free",
       {notStarted}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fault);
    environment.Set("STOWMASTER_SIM_FAULT", c.Fault);
    RunWith([] {});
    const auto found = CauseLines(c.Cause.substr(0, 30));
    ASSERT_EQ(found.size(), 1u) << output;
    EXPECT_EQ(found[0].first, c.Cause);
    EXPECT_THAT(c.Next, ::testing::Contains(found[0].second));
    fs::remove(package.Path() / "Link Run_log.txt");
  }
}

// Two runs at once, each a package of its own, upload to one server two files whose long names
// share their first 76 characters, so that a temporary name made from the name alone would be
// the same for both. The server holds each rename until both uploads have begun.
TEST_F(InstallOverLinksTest, TwoRunsUploadingLongNamesAtOnceEachKeepTheirOwnBytes) {
  ScratchFolder journal;
  TReceiverFtpServer server("meet_at_rename", disk.Path(), journal.Path() / "journal.txt");
  const std::string common =
      "Recording of the long evening news with the weather and the "
      "sport, part one-";
  ASSERT_EQ(common.size(), 76u);
  const std::string ftpSettings =
      "[Comms Settings]\r\nMode=2\r\n[FTP Settings]\r\nIP Field 1=127\r\nIP Field 2=0\r\n"
      "IP Field 3=0\r\nIP Field 4=1\r\nIDType=0\r\nPort=" +
      std::to_string(server.Port()) + "\r\nUsername=" + TReceiverFtpServer::kUser +
      "\r\nPassword=" + TReceiverFtpServer::kPassword +
      "\r\n[Application Settings]\r\nNoConfigScreens=1\r\n";
  struct TRun {
    std::string Name;
    std::string Content;
    ScratchFolder Package;
    std::unique_ptr<TChildProcess> Child;
  };
  TRun runs[2];
  for (int i = 0; i < 2; ++i) {
    TRun& run = runs[i];
    run.Name = common + (i == 0 ? "A.ts" : "B.ts");
    ASSERT_EQ(("\\ProgramFiles\\" + run.Name).size(), 94u) << "the longest path a receiver keeps";
    run.Content = BinaryContent(600000 + i * 1000);
    std::reverse(run.Content.begin() + i, run.Content.end());  // no run's bytes are the other's
    run.Package.Write("Source/" + run.Name, run.Content);
    run.Package.Write("Stowmaster.ini", ftpSettings);
    run.Package.Write("Stowmaster.cfg", "Title: Run " + std::to_string(i) +
                                            "\r\nMsgTime: 0\r\nCopyFile: " + run.Name +
                                            " to \\ProgramFiles\\\r\n");
  }
  for (TRun& run : runs)
    run.Child = std::make_unique<TChildProcess>(std::vector<std::string>{
        program.string(), "--console", "--package", run.Package.Path().string()});
  for (TRun& run : runs) {
    driven = 0;
    EXPECT_TRUE(Drive(*run.Child)) << run.Child->Output();
  }
  for (TRun& run : runs) {
    run.Child->Write("\n");
    EXPECT_EQ(run.Child->Wait(30), 1) << run.Child->Output();
  }

  for (const TRun& run : runs) {
    EXPECT_TRUE(ReadFile(disk.Path() / "ProgramFiles" / run.Name) == run.Content) << run.Name;
    std::ifstream log(run.Package.Path() / ("Run " + std::to_string(&run - runs) + "_log.txt"));
    const std::string logText(std::istreambuf_iterator<char>(log), {});
    EXPECT_NE(logText.find("Successfully copied \"" + run.Name + "\""), std::string::npos)
        << logText << run.Child->Output();
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(disk.Path() / "ProgramFiles"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{runs[0].Name, runs[1].Name}));
  // The two uploads were under way at the same time.
  std::string received;
  for (const std::string& line : server.Journal()) received += line + "\n";
  const std::size_t firstStor = received.find("STOR ");
  ASSERT_NE(firstStor, std::string::npos) << received;
  EXPECT_LT(received.find("STOR ", firstStor + 1), received.find("RNTO ")) << received;
}
