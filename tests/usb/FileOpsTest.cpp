// File operations and background transfers, through the simulator and against a script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "UsbTestSupport.h"
#include "util/ReplacementName.h"

namespace fs = std::filesystem;

namespace {

// Checks what the receiver component does with folders, files and background copies, and what is
// then left on disk. Most tests drive it through a simulated receiver whose storage is a folder on
// the host, so a result is checked twice: by the return value, error or event, and by looking at
// the folder. A copy only starts in the call; its end arrives later as an AfterCopy or CopyFailed
// event, which the tests wait for before they read any file. The last group replaces the simulator
// with a script of queued replies, because there the point is which requests are sent and which
// are held back.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Yields an empty string when nothing is thrown, so comparing the result with a message also fails
// if the call wrongly succeeds. The error code check does not stop the test, and an exception of
// another type passes through to the caller.
template <class TCall>
std::string RaisedMessage(TCall&& call) {
  try {
    call();
  } catch (const EPvrError& error) {
    EXPECT_EQ(error.ErrorCode, 0xF00003u);
    return error.what();
  }
  return "";
}

using UsbFileOpsTest = TUsbTest;

TEST_F(UsbFileOpsTest, FolderTests) {
  auto idle = MakeReceiver();
  EXPECT_TRUE(idle->DirectoryExists("#:\\")) << "the root needs no receiver";
  EXPECT_FALSE(idle->DirectoryExists("#:\\ProgramFiles"));

  fs::create_directories(OnDisk("ProgramFiles/Auto Start"));
  auto r = ConnectedReceiver();
  EXPECT_TRUE(r->DirectoryExists("#:\\ProgramFiles"));
  EXPECT_TRUE(r->DirectoryExists("\\ProgramFiles\\Auto Start"));
  EXPECT_FALSE(r->DirectoryExists("#:\\ProgramFiles\\")) << "its name part is empty";
  EXPECT_TRUE(r->DirectoryExists("#:\\Program*")) << "any matching folder";
  EXPECT_FALSE(r->DirectoryExists("#:\\Missing"));
}

TEST_F(UsbFileOpsTest, MakesAndRemovesFoldersOneLevelAtATime) {
  auto r = ConnectedReceiver();
  // A trailing backslash is accepted here, unlike in DirectoryExists, and names the same folder:
  // making it again without the backslash fails below.
  r->MkDir("#:\\ProgramFiles\\Sub\\");
  EXPECT_TRUE(fs::is_directory(OnDisk("ProgramFiles/Sub")));
  EXPECT_EQ(RaisedMessage([&] { r->MkDir("#:\\ProgramFiles\\Sub"); }), "Can not create directory.");
  // CreateDir reports failure by its result where MkDir throws. The missing parent "No" must not
  // be made on the way.
  EXPECT_FALSE(r->CreateDir("#:\\ProgramFiles\\No\\Parent"));
  EXPECT_FALSE(fs::exists(OnDisk("ProgramFiles/No")));

  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
  // file, so the folder really is non-empty when RmDir runs.
  std::ofstream(OnDisk("ProgramFiles/Sub/x.tap")) << "x";
  EXPECT_EQ(RaisedMessage([&] { r->RmDir("#:\\ProgramFiles\\Sub"); }), "Can not remove directory.");
  EXPECT_EQ(RaisedMessage([&] { r->RmDir("#:\\"); }), "Can not remove directory.");
  fs::remove(OnDisk("ProgramFiles/Sub/x.tap"));
  EXPECT_TRUE(r->RemoveDir("#:\\ProgramFiles\\Sub"));
  EXPECT_FALSE(fs::exists(OnDisk("ProgramFiles/Sub")));
  EXPECT_FALSE(r->RemoveDir("#:\\ProgramFiles\\Sub"));
}

TEST_F(UsbFileOpsTest, FileExistsAndDeleteFile) {
  std::ofstream(OnDisk("ProgramFiles/A.tap")) << "a";
  auto r = ConnectedReceiver();
  EXPECT_TRUE(r->FileExists("#:\\ProgramFiles\\A.tap"));
  EXPECT_TRUE(r->FileExists("#:\\ProgramFiles\\*.tap"));
  EXPECT_FALSE(r->FileExists("#:\\ProgramFiles")) << "a folder is no file";
  EXPECT_TRUE(r->DeleteFile("#:\\ProgramFiles\\A.tap"));
  EXPECT_FALSE(fs::exists(OnDisk("ProgramFiles/A.tap")));
  EXPECT_FALSE(r->DeleteFile("#:\\ProgramFiles\\A.tap"));
}

TEST_F(UsbFileOpsTest, UploadAndDownloadEndWithTheirEvents) {
  const std::string content(300000, 'g');
  const fs::path source = package->Write("Game.tap", content);
  auto r = ConnectedReceiver();

  ASSERT_TRUE(r->CopyFile(source.string(), "#:\\ProgramFiles\\Game.tap"));
  EXPECT_TRUE(r->TransferRunning());
  WaitFor([&] { return events.Has("AfterCopy"); });
  EXPECT_FALSE(r->TransferRunning());
  EXPECT_EQ(ReadAll(OnDisk("ProgramFiles/Game.tap")), content);
  EXPECT_EQ(r->CopyPercent(), 100);

  const fs::path back = package->Path() / "back.tap";
  ASSERT_TRUE(r->CopyFile("#:\\ProgramFiles\\Game.tap", back.string()));
  // The log still holds the upload's AfterCopy, so Has would be true at once; only a count of 2
  // shows that the download has ended.
  WaitFor([&] { return events.Count("AfterCopy") == 2; });
  EXPECT_EQ(ReadAll(back), content);
  EXPECT_EQ(events.Count("BeforeCopy"), 2);
  EXPECT_FALSE(events.Has("CopyFailed"));

  // A second end notice for the same transfer is not acted on.
  TWindowMessage again{STOWMASTER_WM_COMMAND, WindowItem::kFileSend, {}, false};
  again.Data.lParam = STOWMASTER_TRANSFER_SUCCESS;
  r->WindowProc(again);
  EXPECT_FALSE(again.Handled);
  EXPECT_EQ(events.Count("AfterCopy"), 2);
}

// Lists one level only, folders included. A set makes the comparison independent of the order in
// which the directory is read.
std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// A receiver keeps the old tail of a file it overwrites. Whatever the component was told of the
// folder (nothing, or a statement's listing that may be older than the folder), the new file
// arrives whole, and what others left beside it (the user's own "Game.tap.~sm", a killed run's
// temporary file) stays as it was.
TEST_F(UsbFileOpsTest, AnUploadNeverKeepsTheTailOfWhatWasUnderItsNames) {
  struct Case {
    const char* what;
    const char* oldTarget;  // a longer file under the target's name, or none
    // What the component is told about the target, which need not agree with oldTarget: the last
    // case says absent while a file is there.
    TKnownTarget toldTarget;
  };
  const Case cases[] = {
      {"nothing known, nothing there", nullptr, TKnownTarget::kUnknown},
      {"replacing a file found by looking", "oooooooooooo", TKnownTarget::kUnknown},
      {"replacing a file the listing showed", "oooooooooooo", TKnownTarget::kFile},
      {"a file another client put there after the listing", "oooooooooooo", TKnownTarget::kAbsent},
  };
  const std::set<std::string> others = {"Game.tap.~sm", "Game.tap.Left01.~sm"};
  // Each file holds its own name as content, so a later overwrite, truncation or mix-up would
  // show.
  for (const std::string& other : others) std::ofstream(OnDisk("ProgramFiles/" + other)) << other;
  const fs::path source = package->Write("Game.tap", "new");
  auto r = ConnectedReceiver();
  // Counts finished copies, since events pile up over the cases. In the second case it is 1, and
  // the wait lasts until successes and failures together reach 2.
  int copies = 0;
  for (const auto& [what, oldTarget, toldTarget] : cases) {
    SCOPED_TRACE(what);
    // Clears the previous case's result; removing a file that is not there is no error, as in the
    // first case.
    fs::remove(OnDisk("ProgramFiles/Game.tap"));
    if (oldTarget) std::ofstream(OnDisk("ProgramFiles/Game.tap")) << oldTarget;
    const TKnownTarget targetKind = toldTarget;
    r->KnowUploadEntries([=](const std::string& path) {
      if (path == "\\ProgramFiles\\Game.tap") return targetKind;
      // With nothing known, every path is unknown. Otherwise all names but the target are reported
      // absent, even the two files that do lie in the folder.
      return targetKind == TKnownTarget::kUnknown ? TKnownTarget::kUnknown : TKnownTarget::kAbsent;
    });
    ASSERT_TRUE(r->CopyFile(source.string(), "#:\\ProgramFiles\\Game.tap"));
    WaitFor([&] { return events.Count("AfterCopy") + events.Count("CopyFailed") > copies; });
    ++copies;
    EXPECT_FALSE(events.Has("CopyFailed"));
    // An old file overwritten in place would read "new" followed by the rest of its o's.
    EXPECT_EQ(ReadAll(OnDisk("ProgramFiles/Game.tap")), "new");
    std::set<std::string> expected = others;
    expected.insert("Game.tap");
    // The exact set also proves that the upload left no temporary file of its own.
    EXPECT_EQ(NamesIn(OnDisk("ProgramFiles")), expected);
    for (const std::string& other : others)
      EXPECT_EQ(ReadAll(OnDisk("ProgramFiles/" + other)), other);
  }
}

// A name the listing shows taken is passed over, and the upload goes under one it does not.
TEST_F(UsbFileOpsTest, ATemporaryNameTheListingShowsTakenIsPassedOver) {
  const fs::path source = package->Write("Game.tap", "new");
  auto r = ConnectedReceiver();
  std::vector<std::string> asked;
  r->KnowUploadEntries([&](const std::string& path) {
    if (path == "\\ProgramFiles\\Game.tap") return TKnownTarget::kAbsent;
    asked.push_back(path);
    // The path is stored before the size is tested: the first and second names asked about (sizes
    // 1 and 2) are reported taken, the third (size 3) free.
    return asked.size() < 3 ? TKnownTarget::kFile : TKnownTarget::kAbsent;
  });
  ASSERT_TRUE(r->CopyFile(source.string(), "#:\\ProgramFiles\\Game.tap"));
  WaitFor([&] { return events.Has("AfterCopy") || events.Has("CopyFailed"); });
  EXPECT_TRUE(events.Has("AfterCopy"));
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()).size(), 3u) << "three names drawn";
  for (const std::string& name : asked)
    EXPECT_TRUE(IsReplacementNameOf(name, "\\ProgramFiles\\Game.tap")) << name;
  EXPECT_EQ(ReadAll(OnDisk("ProgramFiles/Game.tap")), "new");
}

TEST_F(UsbFileOpsTest, CopiesNeedExactlyOneReceiverSideAndAReceiver) {
  const fs::path source = package->Write("Game.tap", "g");
  auto idle = MakeReceiver();
  EXPECT_FALSE(idle->CopyFile(source.string(), "#:\\ProgramFiles\\Game.tap"));
  auto r = ConnectedReceiver();
  // Both sides are local here and both are on the receiver in the next call; each is refused
  // before BeforeCopy is raised.
  EXPECT_FALSE(r->CopyFile(source.string(), (package->Path() / "x").string()));
  EXPECT_FALSE(r->CopyFile("#:\\ProgramFiles\\A", "#:\\ProgramFiles\\B"));
  EXPECT_FALSE(events.Has("BeforeCopy"));
}

TEST_F(UsbFileOpsTest, AReceiverFaultFailsTheTransfer) {
  const fs::path source = package->Write("Game.tap", std::string(200000, 'g'));
  auto r = ConnectedReceiver();
  sim.SetFault("bad-check");
  // Known to be free, the name is not looked up first: the fault meets the transfer itself.
  r->KnowUploadEntries([](const std::string&) { return TKnownTarget::kAbsent; });
  // The call still succeeds, because the fault is met only once the transfer is under way and is
  // reported by event.
  ASSERT_TRUE(r->CopyFile(source.string(), "#:\\ProgramFiles\\Game.tap"));
  WaitFor([&] { return events.Has("CopyFailed"); });
  EXPECT_FALSE(events.Has("AfterCopy"));
  EXPECT_FALSE(r->TransferRunning());
}

TEST_F(UsbFileOpsTest, RemovalDuringATransferEndsItAsFailedAndFreesTheLink) {
  const fs::path source = package->Write("Game.tap", std::string(2000000, 'g'));
  auto r = ConnectedReceiver();
  sim.SetFault("remove-during-transfer");
  ASSERT_TRUE(r->CopyFile(source.string(), "#:\\ProgramFiles\\Game.tap"));
  // Waiting for each event separately leaves their order open.
  WaitFor([&] { return events.Has("Removed"); });
  WaitFor([&] { return events.Has("CopyFailed"); });
  EXPECT_FALSE(r->TransferRunning());
  EXPECT_FALSE(r->Connected());
  // Polling has to be running again, as it is what finds the receiver when it is plugged in below.
  EXPECT_TRUE(r->PollTimerRunning());
  // Let any late end notice arrive: it changes nothing.
  loop.Advance(0.5);
  EXPECT_EQ(events.Count("CopyFailed"), 1);

  // Plugged in again, the receiver is found by polling and the next copy works.
  sim.SetFault("none");
  ASSERT_TRUE(sim.Plug());
  WaitFor([&] { return r->Connected(); });
  ASSERT_TRUE(r->CopyFile(source.string(), "#:\\ProgramFiles\\Game.tap"));
  // Has is enough here: the first copy failed, so no earlier AfterCopy is in the log.
  WaitFor([&] { return events.Has("AfterCopy"); });
}

// Operations whose requests a script can count.
class UsbScriptedFileOpsTest : public TRunTest {
 protected:
  void SetUp() override {
    TRunTest::SetUp();
    r = script.MakeReceiver();
  }
  // The receiver goes first, while its script is still in place. The script comes from Current()
  // and is not owned by the fixture, so it is reset to keep its replies and sent packets out of
  // the next test.
  void TearDown() override {
    r.reset();
    script.Reset();
    TRunTest::TearDown();
  }
  // Leaves out the acknowledgements the component itself sends, so that tests compare requests
  // only.
  std::vector<uint32_t> Commands() const {
    std::vector<uint32_t> commands;
    for (const auto& s : script.sent)
      if (s.Command != UsbCommand::kReplyOk) commands.push_back(s.Command);
    return commands;
  }
  TScriptedReceiver& script = TScriptedReceiver::Current();
  std::shared_ptr<TTopfieldReceiver> r;
};

TEST_F(UsbScriptedFileOpsTest, DeleteFileSkipsReadOnlyFilesAndFolders) {
  script.QueueListing({{"R.tap", 2, 0x01}});
  EXPECT_FALSE(r->DeleteFile("#:\\ProgramFiles\\R.tap"));
  script.QueueListing({{"Sub", 1}});
  EXPECT_FALSE(r->DeleteFile("#:\\ProgramFiles\\Sub"));
  // One listing per call and no delete request: both refusals are decided from the listing alone.
  EXPECT_EQ(Commands(),
            (std::vector<uint32_t>{UsbCommand::kListRequest, UsbCommand::kListRequest}));
}

TEST_F(UsbScriptedFileOpsTest, AWildcardDeleteSendsThePatternItself) {
  script.QueueListing({{"A.tap"}});
  // Replies are queued in the order of the requests they answer: the listing first, then the
  // delete.
  script.Queue(script.Packet(UsbCommand::kReplyOk));
  EXPECT_TRUE(r->DeleteFile("#:\\ProgramFiles\\*.tap"));
  ASSERT_EQ(Commands().back(), UsbCommand::kDeleteRequest);
  // The "#:" prefix is dropped and the pattern is not expanded to A.tap, the file that was listed.
  EXPECT_EQ(PayloadText(script.sent.back().Payload), "\\ProgramFiles\\*.tap");
}

TEST_F(UsbScriptedFileOpsTest, FolderOperationsThatCannotWorkSendNothing) {
  script.QueueListing({{"Sub", 1}});
  EXPECT_THROW(r->MkDir("#:\\ProgramFiles\\Sub"), EPvrError);
  // Sub exists; its listing holds a file besides "..".
  script.QueueListing({{"Sub", 1}});
  // The ".." entry alone would not make the folder count as filled; x.tap does.
  script.QueueListing({{"..", 1}, {"x.tap"}});
  EXPECT_THROW(r->RmDir("#:\\ProgramFiles\\Sub"), EPvrError);
  for (uint32_t command : Commands()) EXPECT_EQ(command, UsbCommand::kListRequest);
}

}  // namespace
