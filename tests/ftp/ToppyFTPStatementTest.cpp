// Within one statement the link asks the server for a folder or a listing once; whatever may
// have changed the server's state since makes it ask again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "MockFtpClient.h"
#include "ScratchFolder.h"
#include "ftp/FtpError.h"
#include "ftp/ToppyFTP.h"

namespace {

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

// A server holding one folder, /ProgramFiles, with A.tap in it. It counts the folder changes
// and listings it is asked for; a rename makes the new name appear, a delete removes it.
class TOneFolderServer {
 public:
  // The handlers capture this object, so it has to outlive the client's last call; the tests
  // declare it after the client and before the link, which is then destroyed first.
  explicit TOneFolderServer(NiceMock<MockFtpClient>& client) {
    ON_CALL(client, Connected()).WillByDefault([this] { return Connected; });
    // A change is counted and the folder taken even when the connection is down, and only the
    // answer says so. The lost-connection case relies on this: its failed attempt is the second
    // folder change.
    ON_CALL(client, SetCurrentDirectory(_)).WillByDefault([this](const std::string& folder) {
      ++FolderChanges;
      current_ = folder;
      return Connected;
    });
    ON_CALL(client, GetCurrentDirectory()).WillByDefault([this] { return current_; });
    // The lines are handed out by value, so a later rename or delete does not reach a listing the
    // link already holds. The link sees it only by listing again or by keeping its own copy up to
    // date.
    ON_CALL(client, ListCurrentDirectory()).WillByDefault([this] {
      ++Listings;
      return Lines;
    });
    ON_CALL(client, PutFile(_, _)).WillByDefault([this] { return PutWorks; });
    ON_CALL(client, SendCommand(_)).WillByDefault([this](const std::string& command) {
      // The prefix is five characters long, so "RNTO B.tap" adds "F: B.tap". PutFile adds no line
      // of its own: an upload shows up under its final name only through this rename.
      if (command.rfind("RNTO ", 0) == 0) Lines.push_back("F: " + command.substr(5));
      return true;
    });
    ON_CALL(client, DeleteFile(_)).WillByDefault([this](const std::string& name) {
      // Only the exact file line goes, and the answer is true even when there was none.
      Lines.erase(std::remove(Lines.begin(), Lines.end(), "F: " + name), Lines.end());
      return true;
    });
  }

  bool Connected = true;
  bool PutWorks = true;
  int FolderChanges = 0;
  int Listings = 0;
  // Listing lines carry their kind in front: "F: " for a file, "D: " for a folder.
  std::vector<std::string> Lines{"F: A.tap"};

 private:
  std::string current_;
};

struct TStepCase {
  const char* Name;
  // The step gets the server as well as the link, so that it can make the server fail in the
  // middle of a statement.
  std::function<void(TToppyFTP&, TOneFolderServer&, const std::string& local)> Step;
  const char* Checked;  // the file looked for after the step
  bool Found;
  // Asked of the server in all: the first look, the step and the check.
  int FolderChanges;
  int Listings;
};

class ToppyFTPStatementTest : public ::testing::TestWithParam<TStepCase> {};

// The first look costs one folder change and one listing. Totals of 1 and 1 therefore mean that
// the step and the check were answered from what the link held, and 2 and 2 that both had to be
// asked for again.
TEST_P(ToppyFTPStatementTest, AsksAgainOnlyWhenTheServerMayHaveChanged) {
  const TStepCase& c = GetParam();
  ScratchFolder local;
  const std::string source = local.Write("B.tap", "b").string();
  NiceMock<MockFtpClient> client;
  TOneFolderServer server(client);
  TToppyFTP toppy(client);

  toppy.BeginStatement();
  // This look fills what the link holds; without it the totals below would mean nothing, so a
  // failure ends the test here.
  ASSERT_TRUE(toppy.FileExists("#:\\ProgramFiles\\A.tap"));
  c.Step(toppy, server, source);
  EXPECT_EQ(toppy.FileExists(std::string("#:\\ProgramFiles\\") + c.Checked), c.Found);

  EXPECT_EQ(server.FolderChanges, c.FolderChanges) << "folder changes";
  EXPECT_EQ(server.Listings, c.Listings) << "listings";
}

const auto kNothing = [](TToppyFTP&, TOneFolderServer&, const std::string&) {};

// Two rows have unequal totals. A delete stays in the current folder but lists again, giving 1 and
// 2. A lost connection fails at the second folder change and never reaches a second listing,
// giving 2 and 1.
INSTANTIATE_TEST_SUITE_P(
    Steps, ToppyFTPStatementTest,
    ::testing::Values(
        TStepCase{"NothingBetween", kNothing, "A.tap", true, 1, 1},
        TStepCase{"AnotherFileOfTheSameFolder", kNothing, "Other.tap", false, 1, 1},
        TStepCase{"AGoodUploadAddsItsName",
                  [](TToppyFTP& t, TOneFolderServer&, const std::string& local) {
                    // The listing total stays at 1, so B.tap is found in the held listing, to
                    // which the link added the name itself, and not in a new one from the server.
                    EXPECT_TRUE(t.CopyFile(local, "#:\\ProgramFiles\\"));
                  },
                  "B.tap", true, 1, 1},
        TStepCase{"AFailedUploadForgetsAll",
                  [](TToppyFTP& t, TOneFolderServer& s, const std::string& local) {
                    // The failure is switched on after the first look, so there is a held folder
                    // and listing to forget.
                    s.PutWorks = false;
                    EXPECT_FALSE(t.CopyFile(local, "#:\\ProgramFiles\\"));
                  },
                  "B.tap", false, 2, 2},
        TStepCase{"ADeleteChecksInAFreshListing",
                  [](TToppyFTP& t, TOneFolderServer&, const std::string&) {
                    // The second listing is the delete's own confirmation that the name is gone;
                    // the check afterwards is answered from it.
                    EXPECT_TRUE(t.DeleteFile("#:\\ProgramFiles\\A.tap"));
                  },
                  "A.tap", false, 1, 2},
        TStepCase{
            "TheKeepAliveForgetsAll",
            [](TToppyFTP& t, TOneFolderServer&, const std::string&) { t.KeepConnectionAlive(); },
            "A.tap", true, 2, 2},
        TStepCase{"TheRestartForgetsAll",
                  [](TToppyFTP& t, TOneFolderServer&, const std::string&) { t.ResetToppy(); },
                  "A.tap", true, 2, 2},
        TStepCase{"TheStatementsEnd",
                  [](TToppyFTP& t, TOneFolderServer&, const std::string&) {
                    // Ending and beginning at once shows that nothing held passes from one
                    // statement to the next.
                    t.EndStatement();
                    t.BeginStatement();
                  },
                  "A.tap", true, 2, 2},
        TStepCase{"OutsideAStatementEveryLookAsks",
                  [](TToppyFTP& t, TOneFolderServer&, const std::string&) { t.EndStatement(); },
                  "A.tap", true, 2, 2},
        // A connection that dropped answers as "not connected", as it did before anything
        // was held.
        TStepCase{"ALostConnection",
                  [](TToppyFTP&, TOneFolderServer& s, const std::string&) { s.Connected = false; },
                  "A.tap", false, 2, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ToppyFTPStatement, AFailedListingIsNotHeld) {
  NiceMock<MockFtpClient> client;
  TOneFolderServer server(client);
  TToppyFTP toppy(client);
  // These expectations take the place of the server's listing handler, so its Listings count stays
  // at 0 here. The first call throws, the second answers, and a third would fail the test.
  EXPECT_CALL(client, ListCurrentDirectory())
      .WillOnce(::testing::Throw(EFtpError("the data connection broke")))
      .WillOnce(Return(std::vector<std::string>{"F: A.tap"}));
  toppy.BeginStatement();
  EXPECT_THROW(toppy.FileExists("#:\\ProgramFiles\\A.tap"), EFtpError);
  EXPECT_TRUE(toppy.FileExists("#:\\ProgramFiles\\A.tap"));
  // Two changes mean that the failed listing made the link forget the current folder too, not just
  // the listing.
  EXPECT_EQ(server.FolderChanges, 2);
}

// A download works from the folder the search made current: no folder change per file.
TEST(ToppyFTPStatement, DownloadsAfterASearchNeedNoFolderChange) {
  ScratchFolder local;
  NiceMock<MockFtpClient> client;
  TOneFolderServer server(client);
  server.Lines = {"F: A.tap", "F: B.tap", "D: Sub"};
  // The download answers true but writes no local file; only the answers and the traffic are
  // checked.
  ON_CALL(client, GetFile(_, _)).WillByDefault(Return(true));
  TToppyFTP toppy(client);
  toppy.BeginStatement();
  const auto names = toppy.MatchingFiles("#:\\ProgramFiles\\*.tap");
  ASSERT_EQ(names, (std::vector<std::string>{"A.tap", "B.tap"}));
  for (const std::string& name : names) {
    EXPECT_TRUE(toppy.FileExists("#:\\ProgramFiles\\" + name));
    EXPECT_CALL(client, GetFile("/ProgramFiles/" + name, _));
    EXPECT_TRUE(toppy.CopyFile("#:\\ProgramFiles\\" + name, (local.Path() / name).string()));
  }
  // Both belong to the search: the existence tests read its listing, and the two downloads name
  // their file by its full path.
  EXPECT_EQ(server.FolderChanges, 1);
  EXPECT_EQ(server.Listings, 1);
}

}  // namespace
