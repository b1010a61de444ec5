/*
 * Drives the FTP client against a test server and checks the outcome on both sides of the link.
 * The server serves the folder behind root_, while local_ is a scratch folder for the client's
 * end, so a test prepares one side, runs an operation and reads the other. Tests begin with
 * client_ already connected. Failures take two forms that callers must tell apart: some operations
 * answer false and leave a text in LastError, others raise EFtpError.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "FtpLinkFixture.h"
#include "ftp/FtpError.h"

namespace {

using Lines = std::vector<std::string>;

// 4096 rounds of all 256 byte values give 1048576 bytes, and the line ends make it 1048580. Zero
// bytes are among them, so code that stops at a terminator would also be caught.
std::string AllBytes() {
  std::string bytes;
  for (int round = 0; round < 4096; ++round)
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes + "\r\n\n\r";  // line ends that a text transfer would change
}

class PocoFtpClientTest : public FtpLinkFixture {};

TEST_F(PocoFtpClientTest, ListsFoldersAndFilesFreshEveryTime) {
  root_.Write("ProgramFiles/Example.tap", "x");
  // The folder's name starts with a dot, and the expected listing leaves it out.
  root_.Write(".hidden/file", "x");
  ASSERT_TRUE(client_.SetCurrentDirectory("/"));
  EXPECT_EQ(client_.ListCurrentDirectory(), (Lines{"D: ProgramFiles"}));

  root_.Write("Late.ini", "y");  // a listing never comes from a cache
  EXPECT_EQ(client_.ListCurrentDirectory(), (Lines{"D: ProgramFiles", "F: Late.ini"}));
}

TEST_F(PocoFtpClientTest, TransfersBinaryDataBothWays) {
  const std::string bytes = AllBytes();
  const auto source = local_.Write("up.bin", bytes);
  ASSERT_TRUE(client_.PutFile(source.string(), "/up.bin")) << client_.LastError();
  EXPECT_EQ(root_.Read("up.bin"), bytes);

  EXPECT_TRUE(client_.GetFile("/up.bin", (local_.Path() / "down.bin").string()));
  EXPECT_EQ(local_.Read("down.bin"), bytes);
}

// The client writes into the file it is handed and makes none of its own: its caller hands a
// temporary file and puts it in place only after a download that succeeded.
TEST_F(PocoFtpClientTest, FailedDownloadRaisesAndMakesNoFileOfItsOwn) {
  local_.Write("handed.tap", "");
  EXPECT_THROW(client_.GetFile("/missing.tap", (local_.Path() / "handed.tap").string()), EFtpError);
  // The single entry is handed.tap itself; a leftover temporary file would make the count two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(local_.Path()), {}), 1);
  EXPECT_TRUE(client_.Connected());  // a refused file leaves the connection usable
  EXPECT_TRUE(client_.SetCurrentDirectory("/"));
}

TEST_F(PocoFtpClientTest, FailedUploadAnswersFalseWithoutRaising) {
  EXPECT_FALSE(client_.PutFile((local_.Path() / "missing.tap").string(), "/x.tap"));
  EXPECT_FALSE(client_.PutFile(local_.Path().string(), "/x.tap"));  // a folder is no file
  EXPECT_FALSE(root_.Exists("x.tap"));
  const auto source = local_.Write("a.tap", "a");
  // This source is readable, so the failure comes from the target folder, which the server lacks.
  EXPECT_FALSE(client_.PutFile(source.string(), "/no/such/folder/a.tap"));
  EXPECT_FALSE(client_.LastError().empty());
  EXPECT_TRUE(client_.Connected());
}

TEST_F(PocoFtpClientTest, RefusesArgumentsWithLineBreaks) {
  root_.Write("victim.tap", "x");
  // Sent as it stands, the text after the line break would reach the server as a command of its
  // own, and victim.tap would be gone.
  EXPECT_FALSE(client_.SetCurrentDirectory("/\r\nDELE victim.tap"));
  EXPECT_FALSE(client_.DeleteFile("x\r\nDELE victim.tap"));
  EXPECT_TRUE(root_.Exists("victim.tap"));
}

TEST_F(PocoFtpClientTest, ChangingASettingEndsTheConnection) {
  client_.SetServerPort(server_->Port());  // unchanged: stays connected
  EXPECT_TRUE(client_.Connected());
  client_.SetUserName("someone else");
  EXPECT_FALSE(client_.Connected());
}

TEST_F(PocoFtpClientTest, OperationsWithoutConnectionAnswerFalseOrRaise) {
  client_.Disconnect();
  EXPECT_FALSE(client_.SendCommand("NOOP"));
  EXPECT_FALSE(client_.SetCurrentDirectory("/"));
  EXPECT_FALSE(client_.CreateDirectory("x"));
  EXPECT_FALSE(client_.PutFile("/etc/hostname", "/x"));
  EXPECT_THROW(client_.GetCurrentDirectory(), EFtpError);
  EXPECT_THROW(client_.ListCurrentDirectory(), EFtpError);
  EXPECT_THROW(client_.DeleteFile("x"), EFtpError);
  EXPECT_THROW(client_.RemoveDirectory("x"), EFtpError);
  EXPECT_THROW(client_.GetFile("/x", (local_.Path() / "x").string()), EFtpError);
  EXPECT_FALSE(local_.Exists("x"));
}

TEST_F(PocoFtpClientTest, AFailedLoginLeavesTheClientUnconnected) {
  client_.Disconnect();
  EXPECT_FALSE(Open("wrong password"));
  EXPECT_FALSE(client_.Connected());
  EXPECT_NE(client_.LastError().find("530"), std::string::npos) << client_.LastError();
}

class EchoingServerTest : public FtpLinkFixture {
 protected:
  EchoingServerTest() : FtpLinkFixture("echo_pass") {}
  void SetUp() override {
    // Starts the server and leaves the login to the test, because that login is expected to fail.
    server_ = std::make_unique<TFtpTestServer>(TFtpTestServer::TOptions{mode_, root_.Path(), {}});
  }
};

TEST_F(EchoingServerTest, NeverRepeatsThePasswordInAnError) {
  EXPECT_FALSE(Open());
  const std::string error = client_.LastError();
  // Finding the server's 530 reply first shows that its text did reach the error; without that,
  // the missing password would prove nothing.
  EXPECT_NE(error.find("530"), std::string::npos) << error;
  EXPECT_EQ(error.find(TFtpTestServer::kPassword), std::string::npos) << error;
}

}  // namespace
