// The real program in the terminal installing onto a receiver: over USB through the receiver
// simulator standing in as the USB library, and over FTP to a test server on 127.0.0.1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ProgramRun.h"
#include "ReceiverFtpServer.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every byte value, so that a transfer that changes line ends or stops at a zero shows.
std::string BinaryContent(std::size_t size) {
  std::string content(size, '\0');
  for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
  return content;
}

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
  fs::copy_file(STOWMASTER_RECEIVER_SIM, package.Path() / "XP.DLL");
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
