// Within one statement the link asks the server for a folder or a listing once (the listing
// held with the statement's, read by the FTP link's rules); whatever may have changed the
// server's state since makes it ask again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "MockFtpClient.h"
#include "ScratchFolder.h"
#include "ftp/FtpError.h"
#include "ftp/ToppyFTP.h"
#include "receiver/FtpListingRules.h"
#include "receiver/HeldSearch.h"
#include "receiver/StatementListings.h"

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

// The link over the client as the facade has it: the statement's held listings, read through
// the FTP rules, dropped whenever the link forgets what it learnt.
class TStatementLink {
 public:
  explicit TStatementLink(TFtpClient& client) : toppy(client) {
    toppy.WhenForgetting([] { StatementListings().DropAll(); });
  }
  ~TStatementLink() { End(); }
  void Begin() {
    StatementListings().Begin();
    toppy.BeginStatement();
  }
  void End() {
    toppy.EndStatement();
    StatementListings().End();
  }
  bool FileExists(const std::string& path) {
    if (const auto held = HeldFileTest(*rules, path)) return *held;
    return toppy.FileExists(path);
  }
  std::vector<std::string> MatchingFiles(const std::string& pattern) {
    auto held = HeldMatchingFiles(*rules, pattern, SIZE_MAX);
    return held ? std::move(*held) : toppy.MatchingFiles(pattern);
  }

  TToppyFTP toppy;
  std::unique_ptr<TListingRules> rules =
      MakeFtpListingRules([this]() -> TToppyFTP& { return toppy; });
};

struct TStepCase {
  const char* Name;
  std::function<void(TStatementLink&, TOneFolderServer&, const std::string& local)> Step;
  const char* Checked;  // the file looked for after the step
  bool Found;
  // Asked of the server in all: the first look, the step and the check.
  int FolderChanges;
  int Listings;
};

class ToppyFTPStatementTest : public ::testing::TestWithParam<TStepCase> {};

TEST_P(ToppyFTPStatementTest, AsksAgainOnlyWhenTheServerMayHaveChanged) {
  const TStepCase& c = GetParam();
  ScratchFolder local;
  const std::string source = local.Write("B.tap", "b").string();
  NiceMock<MockFtpClient> client;
  TOneFolderServer server(client);
  TStatementLink link(client);

  link.Begin();
  ASSERT_TRUE(link.FileExists("#:\\ProgramFiles\\A.tap"));
  c.Step(link, server, source);
  EXPECT_EQ(link.FileExists(std::string("#:\\ProgramFiles\\") + c.Checked), c.Found);

  EXPECT_EQ(server.FolderChanges, c.FolderChanges) << "folder changes";
  EXPECT_EQ(server.Listings, c.Listings) << "listings";
}

const auto kNothing = [](TStatementLink&, TOneFolderServer&, const std::string&) {};

INSTANTIATE_TEST_SUITE_P(
    Steps, ToppyFTPStatementTest,
    ::testing::Values(
        TStepCase{"NothingBetween", kNothing, "A.tap", true, 1, 1},
        TStepCase{"AnotherFileOfTheSameFolder", kNothing, "Other.tap", false, 1, 1},
        TStepCase{"AFailedUploadForgetsAll",
                  [](TStatementLink& l, TOneFolderServer& s, const std::string& local) {
                    s.PutWorks = false;
                    EXPECT_FALSE(l.toppy.CopyFile(local, "#:\\ProgramFiles\\"));
                  },
                  "B.tap", false, 2, 2},
        // The facade drops the held listing of a folder it deletes in: the delete's check
        // lists it, and so does the next look.
        TStepCase{"ADeleteChecksInAFreshListing",
                  [](TStatementLink& l, TOneFolderServer&, const std::string&) {
                    StatementListings().Drop("ftp /ProgramFiles");
                    EXPECT_TRUE(l.toppy.DeleteFile("#:\\ProgramFiles\\A.tap"));
                  },
                  "A.tap", false, 1, 3},
        TStepCase{"TheKeepAliveForgetsAll",
                  [](TStatementLink& l, TOneFolderServer&, const std::string&) {
                    l.toppy.KeepConnectionAlive();
                  },
                  "A.tap", true, 2, 2},
        TStepCase{
            "TheRestartForgetsAll",
            [](TStatementLink& l, TOneFolderServer&, const std::string&) { l.toppy.ResetToppy(); },
            "A.tap", true, 2, 2},
        TStepCase{"TheStatementsEnd",
                  [](TStatementLink& l, TOneFolderServer&, const std::string&) {
                    l.End();
                    l.Begin();
                  },
                  "A.tap", true, 2, 2},
        TStepCase{"OutsideAStatementEveryLookAsks",
                  [](TStatementLink& l, TOneFolderServer&, const std::string&) { l.End(); },
                  "A.tap", true, 2, 2},
        // The statement's held listing answers on after a drop that no command has met yet;
        // the next command finds it.
        TStepCase{
            "ALostConnection",
            [](TStatementLink&, TOneFolderServer& s, const std::string&) { s.Connected = false; },
            "A.tap", true, 1, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ToppyFTPStatement, AFailedListingIsNotHeld) {
  NiceMock<MockFtpClient> client;
  TOneFolderServer server(client);
  TStatementLink link(client);
  EXPECT_CALL(client, ListCurrentDirectory())
      .WillOnce(::testing::Throw(EFtpError("the data connection broke")))
      .WillOnce(Return(std::vector<std::string>{"F: A.tap"}));
  link.Begin();
  EXPECT_THROW(link.FileExists("#:\\ProgramFiles\\A.tap"), EFtpError);
  EXPECT_TRUE(link.FileExists("#:\\ProgramFiles\\A.tap"));
  EXPECT_EQ(server.FolderChanges, 2);
}

// A download works from the folder the search made current: no folder change per file.
TEST(ToppyFTPStatement, DownloadsAfterASearchNeedNoFolderChange) {
  ScratchFolder local;
  NiceMock<MockFtpClient> client;
  TOneFolderServer server(client);
  server.Lines = {"F: A.tap", "F: B.tap", "D: Sub"};
  ON_CALL(client, GetFile(_, _)).WillByDefault(Return(true));
  TStatementLink link(client);
  link.Begin();
  const auto names = link.MatchingFiles("#:\\ProgramFiles\\*.tap");
  ASSERT_EQ(names, (std::vector<std::string>{"A.tap", "B.tap"}));
  for (const std::string& name : names) {
    EXPECT_TRUE(link.FileExists("#:\\ProgramFiles\\" + name));
    EXPECT_CALL(client, GetFile("/ProgramFiles/" + name, _));
    EXPECT_TRUE(link.toppy.CopyFile("#:\\ProgramFiles\\" + name, (local.Path() / name).string()));
  }
  EXPECT_EQ(server.FolderChanges, 1);
  EXPECT_EQ(server.Listings, 1);
}

}  // namespace
