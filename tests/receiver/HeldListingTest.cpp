// One statement works from one listing of each receiver folder it looks into: what it does
// itself keeps the listing true or has the folder listed again, and its end drops them all.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "ReceiverTestFixture.h"
#include "receiver/FileActions.h"
#include "receiver/ReceiverFacade.h"
#include "receiver/StatementListings.h"
#include "script/Interpreter.h"

namespace fs = std::filesystem;

namespace {

// Counts the calls the fake USB component has recorded, and runs one statement with or without
// held listings so that the two logs can be compared. The counting methods read usb, so a test
// must call UseUsb before using them.
class HeldListingTest : public TReceiverTest {
 protected:
  // The match is on the whole call text, so the folder must be given with its closing backslash:
  // "\ProgramFiles\Sub\" does not count listings of "\ProgramFiles\".
  int Listings(const std::string& folder) const {
    return static_cast<int>(
        std::count(usb->Calls.begin(), usb->Calls.end(), "ListFolder " + folder));
  }
  int CallsStartingWith(const std::string& prefix) const {
    // rfind with position 0 can match at the very start alone, which makes it a prefix test.
    return static_cast<int>(
        std::count_if(usb->Calls.begin(), usb->Calls.end(),
                      [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
  }
  // The log of one statement, run as the interpreter runs it or outside any statement.
  std::vector<std::string> LogOf(const std::function<void()>& statement, bool held) {
    // Setting the count back to zero drops the earlier lines, so the returned log belongs to this
    // statement. InstallFailed is cleared as well, so a check at the end of a test covers the last
    // statement run and not those before it.
    DisplayRun.LogLineCount = 0;
    ReceiverRun.InstallFailed = false;
    if (held) {
      // The scope closes with this block, so the listings are dropped before the log is read.
      const TStatementScope scope;
      statement();
    } else {
      statement();
    }
    return Log();
  }
  // Puts the receiver back to a Sub folder holding just B.tap. It works on the disk directly and
  // leaves the recorded calls alone, so a test that counts from zero must clear them itself.
  void FreshReceiver() {
    fs::remove_all(receiverDisk.Path() / "ProgramFiles");
    fs::create_directories(receiverDisk.Path() / "ProgramFiles" / "Sub");
    ReceiverFile("ProgramFiles/Sub/B.tap", "old b");
  }
};

// Each statement first runs without held listings to give the reference log, then with them. The
// text must be equal while the number of calls drops.
TEST_F(HeldListingTest, AWildcardStatementListsEachFolderOnceAndSaysWhatItAlwaysSaid) {
  for (const char* name : {"A.tap", "B.tap", "C.tap"})
    PackageFile(std::string("Source/") + name, name);
  UseUsb();
  const auto upload = [] { DoCopyFile("*.tap to \\ProgramFiles\\Sub\\ :NoOverwrite"); };
  const auto download = [] { DoCopyFile("#:\\ProgramFiles\\Sub\\*.tap to Down.tap"); };

  FreshReceiver();
  const std::vector<std::string> asked = LogOf(upload, false);
  const std::vector<std::string> askedDown = LogOf(download, false);
  // The first upload left A.tap and C.tap in Sub. Without a fresh start the second one would find
  // all three names there, copy nothing and log something else.
  FreshReceiver();
  usb->Calls.clear();
  const std::vector<std::string> held = LogOf(upload, true);
  EXPECT_EQ(held, asked);
  EXPECT_TRUE(Logged("#:\\ProgramFiles\\Sub\\B.tap already exists and not overwritten"));
  // The parent is listed once to learn that Sub is a folder, and Sub once for the overwrite checks
  // of all three files. Nothing is left to ask by DirectoryExists or FileExists.
  EXPECT_EQ(Listings("\\ProgramFiles\\"), 1) << "the folder test";
  EXPECT_EQ(Listings("\\ProgramFiles\\Sub\\"), 1) << "the no-overwrite checks";
  EXPECT_EQ(CallsStartingWith("DirectoryExists") + CallsStartingWith("FileExists"), 0);

  usb->Calls.clear();
  // Sub holds A.tap, B.tap and C.tap again after the held upload, just as it did when the
  // reference download ran, so the logs can be compared.
  EXPECT_EQ(LogOf(download, true), askedDown);
  EXPECT_EQ(Listings("\\ProgramFiles\\Sub\\"), 1) << "the expansion and the source checks";
  EXPECT_EQ(CallsStartingWith("FindFiles"), 0);
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}

// Within one statement: a step, then a check of the same folder. Whether the check reads the
// held listing or lists afresh, its answer is the receiver's.
TEST_F(HeldListingTest, WhatAStepDoesToTheListingOfItsFolder) {
  PackageFile("Source/A.tap", "a");
  const std::string source = AppDir() + "Source/A.tap";
  // One row of the table: a step that changes the receiver or tries to, a check of the same
  // folder, the answer expected, and whether the check must cost one more listing of Sub.
  struct Case {
    const char* what;
    std::function<void(TFakeUsbComponent&)> step;
    std::function<bool()> check;
    bool answer;
    bool listsAfresh;
  };
  // FreshReceiver leaves no A.tap, so this is true just when the step has copied it. The Old
  // folder is made anew for each row in the loop below.
  const auto fileThere = [] { return AnyFileExists("#:\\ProgramFiles\\Sub\\A.tap"); };
  const auto folderThere = [] { return ToppyDirectoryExists("#:\\ProgramFiles\\Sub\\Old"); };
  const Case cases[] = {
      {"a successful copy adds its name",
       [source](TFakeUsbComponent&) {
         CopyOneFile(MakeCopyEnd(source), MakeCopyEnd("#:\\ProgramFiles\\Sub\\"), false);
       },
       fileThere, true, false},
      {"a failed copy drops the listing",
       [source](TFakeUsbComponent& link) {
         // The refusal is switched on around this one copy, because the later rows use the same
         // component.
         link.RefuseStart = true;
         CopyOneFile(MakeCopyEnd(source), MakeCopyEnd("#:\\ProgramFiles\\Sub\\"), false);
         link.RefuseStart = false;
       },
       fileThere, false, true},
      {"a delete drops the listing",
       [](TFakeUsbComponent&) { DoDeleteFile("\\ProgramFiles\\Sub\\B.tap"); },
       [] { return AnyFileExists("#:\\ProgramFiles\\Sub\\B.tap"); }, false, true},
      {"a folder removal drops its parent's listing",
       [](TFakeUsbComponent&) { DoRmDir("\\ProgramFiles\\Sub\\Old\\"); }, folderThere, false, true},
      {"a new folder drops its parent's listing",
       [](TFakeUsbComponent&) { DoMkDir("\\ProgramFiles\\Sub\\New"); },
       [] { return ToppyDirectoryExists("#:\\ProgramFiles\\Sub\\New"); }, true, true},
  };
  UseUsb();
  for (const auto& [what, step, check, answer, listsAfresh] : cases) {
    SCOPED_TRACE(what);
    FreshReceiver();
    fs::create_directories(receiverDisk.Path() / "ProgramFiles" / "Sub" / "Old");
    // The scope is declared inside the loop, so each row starts with no listings from the row
    // before.
    const TStatementScope statement;
    // The statement has looked into the folder before the step.
    EXPECT_TRUE(AnyFileExists("#:\\ProgramFiles\\Sub\\B.tap"));
    // Looking for Sub reads its parent, so the statement now holds the listings of both folders.
    EXPECT_TRUE(ToppyDirectoryExists("#:\\ProgramFiles\\Sub"));
    DisplayRun.LogLineCount = 0;
    step(*usb);
    // The count is taken after the step, so listings the step makes itself do not matter. After
    // the successful copy the check adds 0, since the name was added to the held listing; after
    // the delete it adds 1.
    const int before = Listings("\\ProgramFiles\\Sub\\");
    EXPECT_EQ(check(), answer);
    EXPECT_EQ(Listings("\\ProgramFiles\\Sub\\") - before, listsAfresh ? 1 : 0);
  }
}

TEST_F(HeldListingTest, TheStatementsEndDropsItsListings) {
  UseUsb();
  FreshReceiver();
  {
    const TStatementScope statement;
    EXPECT_TRUE(AnyFileExists("#:\\ProgramFiles\\Sub\\B.tap"));
    // The second look is answered from the listing of the first, so this whole scope accounts for
    // one listing.
    EXPECT_TRUE(AnyFileExists("#:\\ProgramFiles\\Sub\\B.tap"));
  }
  // The file goes behind the link's back, so nothing tells the program that its listing is out of
  // date. The next scope can see the change only by listing again, which brings the total to 2.
  fs::remove(receiverDisk.Path() / "ProgramFiles" / "Sub" / "B.tap");
  {
    const TStatementScope statement;
    EXPECT_FALSE(AnyFileExists("#:\\ProgramFiles\\Sub\\B.tap"));
  }
  EXPECT_EQ(Listings("\\ProgramFiles\\Sub\\"), 2);
  // With no scope open there is nowhere to hold a listing, so the question goes to the component
  // directly and the count stays at 2.
  EXPECT_FALSE(AnyFileExists("#:\\ProgramFiles\\Sub\\B.tap")) << "outside a statement";
  EXPECT_EQ(Listings("\\ProgramFiles\\Sub\\"), 2) << "the link itself was asked";
}

// The interpreter holds listings for each statement and for no longer: the second statement
// lists the folder again and sees the file the first one put there.
TEST_F(HeldListingTest, EachStatementTheInterpreterRunsHasListingsOfItsOwn) {
  for (const char* name : {"A.tap", "B.tap"}) PackageFile(std::string("Source/") + name, name);
  UseUsb();
  FreshReceiver();
  // Statements are stored from index 1, and the last of the three is empty.
  ScriptRun.StatementCount = 3;
  ScriptRun.Statements[1] = "CopyFile: A.tap to \\ProgramFiles\\Sub\\ :NoOverwrite";
  ScriptRun.Statements[2] = "CopyFile: *.tap to \\ProgramFiles\\Sub\\ :NoOverwrite";
  ScriptRun.Statements[3] = "";
  DoActions();
  EXPECT_EQ(Listings("\\ProgramFiles\\"), 2) << "one folder test for each statement";
  EXPECT_EQ(Listings("\\ProgramFiles\\Sub\\"), 2) << "one no-overwrite listing for each";
  // The first statement copies A.tap. The second expands to A.tap and B.tap, finds both present
  // and copies neither, so the success line appears once.
  EXPECT_EQ(CountLogged("Successfully copied \"A.tap\" to \"#:\\ProgramFiles\\Sub\\A.tap\""), 1);
  EXPECT_TRUE(Logged("#:\\ProgramFiles\\Sub\\A.tap already exists and not overwritten"));
  EXPECT_TRUE(Logged("#:\\ProgramFiles\\Sub\\B.tap already exists and not overwritten"));
  // DoActions must leave no scope open, or later questions would be answered from old listings.
  EXPECT_FALSE(StatementListings().InStatement());
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}

// Another client at work in the folder while the statement runs: a file removed after the
// listing is not copied, and the copy says so.
TEST_F(HeldListingTest, AFileRemovedUnderTheStatementIsAFailedCopyNeverASuccess) {
  UseUsb();
  FreshReceiver();
  ReceiverFile("ProgramFiles/Sub/C.tap", "c");
  fs::create_directories(package->Path() / "Back");
  const TStatementScope statement;
  // The test stops here on any other count, because entries 0 and 1 of FileList are read below.
  ASSERT_EQ(ExpandWildcard("#:\\ProgramFiles\\Sub\\*.tap"), 2);
  fs::remove(receiverDisk.Path() / "ProgramFiles" / "Sub" / "C.tap");
  const TCopyEnd back = MakeCopyEnd(AppDir() + "Back/");
  // B.tap is still there and arrives; C.tap is in the list but gone from the disk. Its copy must
  // fail the run without creating a local file.
  RouteCopy(MakeCopyEnd(ReceiverRun.FileList[0]), back, false);
  RouteCopy(MakeCopyEnd(ReceiverRun.FileList[1]), back, false);
  EXPECT_TRUE(package->Exists("Back/B.tap"));
  EXPECT_FALSE(package->Exists("Back/C.tap"));
  EXPECT_FALSE(Logged("Successfully copied \"C.tap\" to \"" + AppDir() + "Back/C.tap\""));
  EXPECT_TRUE(ReceiverRun.InstallFailed);
}

// Over FTP the held listing is read by the FTP link's own rule: listing lines compared exactly.
TEST_F(HeldListingTest, OverFtpAStatementSaysWhatItAlwaysSaid) {
  for (const char* name : {"A.tap", "B.tap"}) PackageFile(std::string("Source/") + name, name);
  TFakeFtpClient& server = UseFtp();
  server.Folders.insert("/ProgramFiles/Sub");
  server.Files["/ProgramFiles/Sub/B.tap"] = "old b";
  // This name differs from B.tap in case alone, and the server holds both. The pattern "*.tap"
  // must not pick it up.
  server.Files["/ProgramFiles/Sub/b.TAP"] = "other";
  const auto upload = [] { DoCopyFile("*.tap to \\ProgramFiles\\Sub\\ :NoOverwrite"); };
  const auto download = [] { DoCopyFile("#:\\ProgramFiles\\Sub\\*.tap to Down.tap"); };
  const std::vector<std::string> asked = LogOf(upload, false);
  const std::vector<std::string> askedDown = LogOf(download, false);
  // Takes away what the first upload added, so the held upload meets the same server as the
  // reference run and copies A.tap again.
  server.Files.erase("/ProgramFiles/Sub/A.tap");
  EXPECT_EQ(LogOf(upload, true), asked);
  EXPECT_TRUE(Logged("#:\\ProgramFiles\\Sub\\B.tap already exists and not overwritten"));
  EXPECT_EQ(LogOf(download, true), askedDown);
  EXPECT_EQ(
      std::count_if(askedDown.begin(), askedDown.end(),
                    [](const std::string& line) { return line.rfind("Successfully", 0) == 0; }),
      2)
      << "A.tap and B.tap, not b.TAP";
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}

}  // namespace
