/*
 * Exercises the receiver link, which takes paths such as "#:\ProgramFiles\a.tap" and turns them
 * into FTP operations. Most tests run through the fixture's real client and test server, preparing
 * files in root_ or local_ and checking what arrived there. The last group puts a mock client
 * under the link, to script replies and to pin down which client calls are made and in what order.
 * To look a name up, the link changes to its folder, asks which folder is current, and only then
 * reads the listing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FtpLinkFixture.h"
#include "MockFtpClient.h"
#include "ftp/FtpClient.h"
#include "ftp/FtpError.h"

namespace {

class ToppyFTPTest : public FtpLinkFixture {};

TEST_F(ToppyFTPTest, DirectoryExistsNeedsTheExactName) {
  // Only the longer name exists at first, so a lookup that matched by prefix would wrongly answer
  // true.
  root_.Write("ProgramFilesOld/a.tap", "x");
  EXPECT_FALSE(toppy_.DirectoryExists("#:\\ProgramFiles"));
  root_.Write("ProgramFiles/a.tap", "x");
  EXPECT_TRUE(toppy_.DirectoryExists("#:\\ProgramFiles"));
  EXPECT_FALSE(toppy_.DirectoryExists("#:\\programfiles"));  // names are compared exactly
  EXPECT_FALSE(toppy_.FileExists("#:\\ProgramFiles"));       // a folder is no file
}

TEST_F(ToppyFTPTest, FileExistsWithEitherSeparatorAndNotForAnEmptyName) {
  root_.Write("ProgramFiles/Sub/Example.tap", "x");
  EXPECT_TRUE(toppy_.FileExists("#:\\ProgramFiles\\Sub\\Example.tap"));
  EXPECT_TRUE(toppy_.FileExists("#:/ProgramFiles/Sub/Example.tap"));
  // A path that ends in a separator has an empty file name, so the answer is false even though the
  // folder exists.
  EXPECT_FALSE(toppy_.FileExists("#:\\ProgramFiles\\Sub\\"));
  EXPECT_FALSE(toppy_.FileExists("#:\\ProgramFiles\\Missing\\Example.tap"));
  EXPECT_FALSE(toppy_.DirectoryExists("#:\\ProgramFiles\\Sub\\Example.tap"));
}

// A target ending in a separator keeps the source's name; otherwise its last part becomes the new
// name. The target folder must exist already, as the upload into Missing shows.
TEST_F(ToppyFTPTest, UploadsIntoAFolderOrUnderAName) {
  root_.Write("ProgramFiles/Sub/.keep", "");
  const auto source = local_.Write("Source/Example.tap", "tap");
  EXPECT_TRUE(toppy_.CopyFile(source.string(), "#:\\ProgramFiles\\Sub\\"));
  EXPECT_EQ(root_.Read("ProgramFiles/Sub/Example.tap"), "tap");
  EXPECT_TRUE(toppy_.CopyFile(source.string(), "#:\\ProgramFiles\\Sub\\Other.tap"));
  EXPECT_EQ(root_.Read("ProgramFiles/Sub/Other.tap"), "tap");
  EXPECT_TRUE(toppy_.CopyFile(source.string(), "#:/Root.tap"));
  EXPECT_EQ(root_.Read("Root.tap"), "tap");
  EXPECT_FALSE(toppy_.CopyFile(source.string(), "#:\\Missing\\"));
}

TEST_F(ToppyFTPTest, DownloadsAndReplacesTheLocalFile) {
  root_.Write("ProgramFiles/Settings.ini", "from the receiver");
  local_.Write("Settings.ini", "older");
  EXPECT_TRUE(
      toppy_.CopyFile("#:\\ProgramFiles\\Settings.ini", (local_.Path() / "Settings.ini").string()));
  EXPECT_EQ(local_.Read("Settings.ini"), "from the receiver");
}

// A download goes into the local file it is handed, which its caller puts in place.
TEST_F(ToppyFTPTest, AFailedDownloadRaisesAndARefusedOneIsATransferFailed) {
  // Writing .keep creates the folder, so the file is the only thing missing in the download below.
  root_.Write("ProgramFiles/.keep", "");
  const std::string handed = local_.Write(".handed.tmp", "").string();
  EXPECT_THROW(toppy_.CopyFile("#:\\ProgramFiles\\Missing.ini", handed), EFtpError);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(local_.Path()), {}), 1);
  root_.Write("ProgramFiles/Here.ini", "here");
  EXPECT_TRUE(toppy_.CopyFile("#:\\ProgramFiles\\Here.ini", handed));
  EXPECT_FALSE(toppy_.TransferFailed());
  EXPECT_EQ(local_.Read(".handed.tmp"), "here");
}

// A '#' anywhere in a path marks it as the receiver's, not just one at the start. Exactly one side
// may have it, since that decides the direction: a local folder named Data#1 therefore makes both
// sides look like the receiver's, and nothing is copied.
TEST_F(ToppyFTPTest, APathWithHashOnBothOrNeitherSideIsNoCopy) {
  root_.Write("ProgramFiles/Example.tap", "x");
  const auto hashed = local_.Write("Data#1/Example.tap", "x");
  const auto plain = local_.Write("Example.tap", "x");
  EXPECT_FALSE(toppy_.CopyFile(hashed.string(), "#:\\ProgramFiles\\New.tap"));
  EXPECT_FALSE(toppy_.CopyFile("#:\\ProgramFiles\\Example.tap",
                               (local_.Path() / "Data#1" / "Got.tap").string()));
  EXPECT_FALSE(toppy_.CopyFile("#:\\ProgramFiles\\Example.tap", "#:\\ProgramFiles\\Copy.tap"));
  EXPECT_FALSE(toppy_.CopyFile(plain.string(), (local_.Path() / "Copy.tap").string()));
  EXPECT_FALSE(root_.Exists("ProgramFiles/New.tap"));
  EXPECT_FALSE(local_.Exists("Data#1/Got.tap"));
}

TEST_F(ToppyFTPTest, FirmwareGoesToTheFirmwareFolderWhenThereIsOne) {
  // The length 6 is given because the first byte is zero, and a string built without it would end
  // there.
  const std::string image = std::string("\x00\x08\x00\x00\x01\x96", 6) + "image";
  const auto firmware = local_.Write("Source/TF5000.tfd", image);
  // The same image is refused here and accepted below; only the firmware folder has been added in
  // between.
  EXPECT_FALSE(toppy_.LoadNewFirmware(firmware.string()));
  root_.Write("firmware/.keep", "");
  EXPECT_TRUE(toppy_.LoadNewFirmware(firmware.string()));
  EXPECT_EQ(root_.Read("firmware/TF5000.tfd"), image);
}

TEST_F(ToppyFTPTest, MakesDeletesAndRemoves) {
  root_.Write("ProgramFiles/Old.tap", "x");
  EXPECT_TRUE(toppy_.MkDir("#:\\ProgramFiles\\Sub"));
  EXPECT_TRUE(std::filesystem::is_directory(root_.Path() / "ProgramFiles/Sub"));
  EXPECT_FALSE(toppy_.MkDir("#:\\Missing\\Sub"));
  EXPECT_TRUE(toppy_.DeleteFile("#:\\ProgramFiles\\Old.tap"));
  EXPECT_FALSE(root_.Exists("ProgramFiles/Old.tap"));
  // Deleting or removing what is already gone answers false, so a repeated call is not a success.
  EXPECT_FALSE(toppy_.DeleteFile("#:\\ProgramFiles\\Old.tap"));
  EXPECT_TRUE(toppy_.RmDir("#:/ProgramFiles/Sub"));
  EXPECT_FALSE(root_.Exists("ProgramFiles/Sub"));
  EXPECT_FALSE(toppy_.RmDir("#:\\ProgramFiles\\Sub"));
}

TEST_F(ToppyFTPTest, RebootAndKeepAliveAreAnswered) {
  EXPECT_TRUE(toppy_.ResetToppy());
  EXPECT_TRUE(toppy_.KeepConnectionAlive());  // "350 Restarting at position 0."
}

TEST_F(ToppyFTPTest, KeepAliveOnAClosedConnectionAnswersFalse) {
  server_.reset();  // the server goes away under an open connection
  // This call is the first to meet the dead connection, and it leaves the client unconnected. The
  // calls after it then answer false without raising, and closing still succeeds.
  EXPECT_FALSE(toppy_.KeepConnectionAlive());
  EXPECT_FALSE(client_.Connected());
  EXPECT_FALSE(toppy_.KeepConnectionAlive());
  EXPECT_FALSE(toppy_.ResetToppy());
  EXPECT_FALSE(toppy_.FileExists("#:\\ProgramFiles\\x.tap"));
  EXPECT_TRUE(toppy_.CloseComms());
}

// The client itself raises for several of these operations when unconnected, for example
// DeleteFile; the link answers false for them instead.
TEST_F(ToppyFTPTest, WithoutConnectionEveryOperationAnswersFalse) {
  EXPECT_TRUE(toppy_.CloseComms());
  const auto source = local_.Write("x.tap", "x");
  EXPECT_FALSE(toppy_.KeepConnectionAlive());
  EXPECT_FALSE(toppy_.ResetToppy());
  EXPECT_FALSE(toppy_.DirectoryExists("#:\\ProgramFiles"));
  EXPECT_FALSE(toppy_.FileExists("#:\\ProgramFiles\\x.tap"));
  EXPECT_FALSE(toppy_.MkDir("#:\\ProgramFiles"));
  EXPECT_FALSE(toppy_.DeleteFile("#:\\x.tap"));
  EXPECT_FALSE(toppy_.RmDir("#:\\ProgramFiles"));
  EXPECT_FALSE(toppy_.CopyFile(source.string(), "#:\\"));
  EXPECT_FALSE(toppy_.CopyFile("#:\\x.tap", (local_.Path() / "y.tap").string()));
  EXPECT_FALSE(toppy_.LoadNewFirmware(source.string()));
}

TEST_F(ToppyFTPTest, AWrongPasswordFailsTheOpen) {
  // The fixture has already logged in, so that connection is closed before the wrong password is
  // tried.
  toppy_.CloseComms();
  EXPECT_FALSE(Open("not the password"));
}

// The pattern respects letter case, so "*.tap" leaves out b.TAP, while "*.*" takes all three plain
// files. The folder named folder.tap is never a match. The name with backslashes is dropped too,
// since a backslash separates folders in the link's paths and the name would lead out of its
// folder.
TEST_F(ToppyFTPTest, MatchingFilesUsesTheWildcardRulesAndSafeNamesOnly) {
  root_.Write("ProgramFiles/a.tap", "x");
  root_.Write("ProgramFiles/b.TAP", "x");
  root_.Write("ProgramFiles/c.ini", "x");
  root_.Write("ProgramFiles/..\\..\\evil.tap", "x");  // a legal name on the server
  root_.Write("ProgramFiles/folder.tap/inner", "x");
  EXPECT_EQ(toppy_.MatchingFiles("#:\\ProgramFiles\\*.tap"), std::vector<std::string>{"a.tap"});
  EXPECT_EQ(toppy_.MatchingFiles("#:/ProgramFiles/*.*"),
            (std::vector<std::string>{"a.tap", "b.TAP", "c.ini"}));
  // Without a pattern after the separator nothing matches, and a missing folder gives an empty
  // result, not an error.
  EXPECT_TRUE(toppy_.MatchingFiles("#:\\ProgramFiles\\").empty());
  EXPECT_TRUE(toppy_.MatchingFiles("#:\\Missing\\*.tap").empty());
}

class LowercaseFolderServerTest : public FtpLinkFixture {
 protected:
  LowercaseFolderServerTest() : FtpLinkFixture("lowercase_pwd") {}
};

// The check of the current folder after a change ignores letter case, though names looked up in a
// listing must match exactly.
TEST_F(LowercaseFolderServerTest, AcceptsTheFolderInOtherLetterCase) {
  root_.Write("ProgramFiles/Sub/Example.tap", "x");
  EXPECT_TRUE(toppy_.ChangeToParentDir("#:\\ProgramFiles\\Sub\\Example.tap"));
  EXPECT_TRUE(toppy_.FileExists("#:\\ProgramFiles\\Sub\\Example.tap"));
  EXPECT_TRUE(toppy_.DirectoryExists("#:\\ProgramFiles"));
}

class StaleListingServerTest : public FtpLinkFixture {
 protected:
  StaleListingServerTest() : FtpLinkFixture("stale_delete") {}
};

// The server's answer to a delete is not enough: the link looks in the listing afterwards, and a
// name still shown there makes the result false. Files and folders are treated alike.
TEST_F(StaleListingServerTest, ADeleteTheListingContradictsIsAFailure) {
  root_.Write("ProgramFiles/Old.tap", "x");
  root_.Write("ProgramFiles/Sub/.keep", "");
  EXPECT_FALSE(toppy_.DeleteFile("#:\\ProgramFiles\\Old.tap"));
  EXPECT_FALSE(toppy_.RmDir("#:\\ProgramFiles\\Sub"));
}

TEST(ToppyFTPWithoutServer, AServerInAnotherFolderIsNotTrusted) {
  ::testing::StrictMock<MockFtpClient> client;
  TToppyFTP toppy(client);
  // The change is reported as done, yet the current folder is "/" and not "/ProgramFiles", so the
  // link gives up. The strict mock would fail the test on a listing call.
  EXPECT_CALL(client, SetCurrentDirectory("/ProgramFiles")).WillOnce(::testing::Return(true));
  EXPECT_CALL(client, GetCurrentDirectory()).WillOnce(::testing::Return("/"));
  EXPECT_FALSE(toppy.FileExists("#:\\ProgramFiles\\Example.tap"));  // and no listing is asked for
}

TEST(ToppyFTPWithoutServer, AnEmptyFolderPartSendsNoFolderChange) {
  ::testing::StrictMock<MockFtpClient> client;
  TToppyFTP toppy(client);
  // No separator follows the colon, so the folder part is empty. The strict mock expects nothing,
  // which makes any client call a failure.
  EXPECT_FALSE(toppy.FileExists("#:Example.tap"));
}

TEST(ToppyFTPWithoutServer, ClientErrorsPassThrough) {
  ::testing::NiceMock<MockFtpClient> client;
  TToppyFTP toppy(client);
  ON_CALL(client, SetCurrentDirectory).WillByDefault(::testing::Return(true));
  ON_CALL(client, GetCurrentDirectory).WillByDefault(::testing::Return("/ProgramFiles"));
  // The folder change and its check succeed, so the listing is the only step that fails. Its error
  // must reach the caller, because false would claim that the folder does not exist.
  ON_CALL(client, ListCurrentDirectory).WillByDefault(::testing::Throw(EFtpError("no listing")));
  EXPECT_THROW(toppy.DirectoryExists("#:\\ProgramFiles\\Sub"), EFtpError);
}

TEST(ToppyFTPWithoutServer, OpenCommsSetsEverythingAndAnswersConnected) {
  ::testing::StrictMock<MockFtpClient> client;
  TToppyFTP toppy(client);
  ::testing::InSequence order;
  // The settings must come before Connect, as changing one on a connected client ends the
  // connection. The result is taken from Connected after the attempt.
  EXPECT_CALL(client, SetServerName("192.168.1.5"));
  EXPECT_CALL(client, SetUserName("root"));
  EXPECT_CALL(client, SetPassword("pw"));
  EXPECT_CALL(client, SetServerPort(2121));
  EXPECT_CALL(client, Connect());
  EXPECT_CALL(client, Connected()).WillOnce(::testing::Return(true));
  EXPECT_TRUE(toppy.OpenComms("192.168.1.5", "root", "pw", 2121));
}

}  // namespace
