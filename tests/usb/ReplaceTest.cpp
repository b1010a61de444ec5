// Uploads that replace a file: through the simulator's disk, and against a script for the
// answers a receiver may lose between the old file's delete and the new file's rename.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "UsbTestSupport.h"
#include "util/ReplacementName.h"

namespace fs = std::filesystem;

namespace {

// Checks that replacing a file on the receiver ends with either the whole new file or the
// untouched old one. An upload first goes to the target's name plus ".~sm"; when the transfer
// ends, the old file is deleted and the temporary one renamed, and a refused rename leads to a
// plain upload under the final name. One fixture runs this against the simulator's disk and
// inspects the files afterwards. The other queues the receiver's replies in advance, in the order
// they will be read, and inspects the requests sent. In both, the event log tells success from
// failure.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Comparing the whole set of names, not just the target's, also catches a temporary file left
// behind.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// The temporary files of uploads to the target beside it.
std::set<std::string> TemporariesOf(const fs::path& folder, const std::string& target) {
  std::set<std::string> found;
  for (const std::string& name : Names(folder))
    if (IsReplacementNameOf(name, target)) found.insert(name);
  return found;
}

const std::string kOld(400000, 'o');
const std::string kNew(150000, 'n');

class UsbReplaceTest : public TUsbTest {
 protected:
  // Returns on either outcome, so the caller must check which event came. A failed ASSERT leaves
  // only this helper, not the test that called it.
  void Upload(TTopfieldReceiver& r, const std::string& name = "Game.tap") {
    const fs::path source = package->Write(name, kNew);
    ASSERT_TRUE(r.CopyFile(source.string(), "#:\\ProgramFiles\\" + name));
    WaitFor([&] { return events.Has("AfterCopy") || events.Has("CopyFailed"); });
  }
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before a receiver looks at it.
  void PutOldFile() { std::ofstream(OnDisk("ProgramFiles/Game.tap"), std::ios::binary) << kOld; }
};

// The old file is longer than the new one: a receiver writing over it in place would keep its
// tail.
TEST_F(UsbReplaceTest, TheNewFileTakesTheOldOnesPlaceWhole) {
  PutOldFile();
  auto r = ConnectedReceiver();
  Upload(*r);
  EXPECT_TRUE(events.Has("AfterCopy"));
  EXPECT_EQ(ReadAll(OnDisk("ProgramFiles/Game.tap")), kNew);
  EXPECT_EQ(Names(OnDisk("ProgramFiles")), std::set<std::string>{"Game.tap"});
  EXPECT_EQ(r->LeftUnderTemporaryName(), "");
}

TEST_F(UsbReplaceTest, AReceiverThatWillNotRenameGetsThePlainUpload) {
  PutOldFile();
  auto r = ConnectedReceiver();
  sim.SetFault("refuse-rename");
  Upload(*r);
  EXPECT_TRUE(events.Has("AfterCopy"));
  EXPECT_EQ(ReadAll(OnDisk("ProgramFiles/Game.tap")), kNew);
  // The refused rename must also not leave the ".~sm" file beside the plain upload.
  EXPECT_EQ(Names(OnDisk("ProgramFiles")), std::set<std::string>{"Game.tap"});
}

struct TCutCase {
  const char* Fault;
  bool TemporaryRemoved;  // the link still works after the cut
};

class UsbCutUploadTest : public UsbReplaceTest, public ::testing::WithParamInterface<TCutCase> {};

TEST_P(UsbCutUploadTest, LeavesTheOldFileByteForByte) {
  PutOldFile();
  auto r = ConnectedReceiver();
  sim.SetFault(GetParam().Fault);
  const fs::path source = package->Write("Game.tap", std::string(2000000, 'n'));
  ASSERT_TRUE(r->CopyFile(source.string(), "#:\\ProgramFiles\\Game.tap"));
  WaitFor([&] { return events.Has("CopyFailed"); });
  EXPECT_FALSE(events.Has("AfterCopy"));
  EXPECT_EQ(ReadAll(OnDisk("ProgramFiles/Game.tap")), kOld);
  EXPECT_EQ(TemporariesOf(OnDisk("ProgramFiles"), "Game.tap").size(),
            GetParam().TemporaryRemoved ? 0u : 1u);
  EXPECT_EQ(r->LeftUnderTemporaryName(), "") << "no whole new file is anywhere";
}

INSTANTIATE_TEST_SUITE_P(Cuts, UsbCutUploadTest,
                         ::testing::Values(TCutCase{"remove-during-upload", false},
                                           TCutCase{"disk-full", true}),
                         [](const auto& info) {
                           // GoogleTest does not accept hyphens in test names, so "disk-full"
                           // becomes "diskfull".
                           std::string name = info.param.Fault;
                           std::erase(name, '-');
                           return name;
                         });

TEST_F(UsbReplaceTest, ACutBetweenDeleteAndRenameNamesTheWholeNewFile) {
  PutOldFile();
  auto r = ConnectedReceiver();
  sim.SetFault("remove-at-rename");
  Upload(*r);
  EXPECT_TRUE(events.Has("CopyFailed"));
  const auto left = TemporariesOf(OnDisk("ProgramFiles"), "Game.tap");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(r->LeftUnderTemporaryName(), "\\ProgramFiles\\" + *left.begin());
  EXPECT_EQ(ReadAll(OnDisk("ProgramFiles/" + *left.begin())), kNew);
}

TEST_F(UsbReplaceTest, FreeSpaceIsTheReceiversFigure) {
  auto r = ConnectedReceiver();
  sim.SetFault("low-space");
  uint64_t bytes = 0;
  ASSERT_TRUE(r->FreeSpace(bytes));
  EXPECT_EQ(bytes, 64u * 1024);
}

// Replies a receiver may give or lose after the whole file has arrived under its temporary name.
class UsbScriptedReplaceTest : public TRunTest {
 protected:
  void SetUp() override {
    TRunTest::SetUp();
    r = script.MakeReceiver();
    events.Attach(*r);
    source = package->Write("Game.tap", "new");
    QueueListing({});  // no file under the drawn temporary name
    ASSERT_TRUE(r->CopyFile(source.string(), "#:\\ProgramFiles\\Game.tap"));
    ASSERT_EQ(script.uploads.size(), 1u);
    temporary = script.uploads.front();
    ASSERT_TRUE(IsReplacementNameOf(temporary, kTarget)) << temporary;
    temporaryName = temporary.substr(std::string("\\ProgramFiles\\").size());
  }
  void TearDown() override {
    r.reset();
    script.Reset();
    TRunTest::TearDown();
  }
  void EndTransfer(bool transferred = true) {
    TWindowMessage end{STOWMASTER_WM_COMMAND, WindowItem::kFileSend, {}, false};
    end.Data.lParam = transferred ? STOWMASTER_TRANSFER_SUCCESS : 0;
    r->WindowProc(end);
  }
  void QueueListing(const std::vector<std::string>& names) {
    std::vector<TScriptedReceiver::TEntry> entries;
    for (const std::string& name : names) entries.push_back({name});
    script.QueueListing(entries);
  }
  int Sent(uint32_t command) const {
    int count = 0;
    for (const auto& s : script.sent) count += s.Command == command;
    return count;
  }
  std::vector<std::string> Deleted() const {
    std::vector<std::string> paths;
    for (const auto& s : script.sent)
      if (s.Command == UsbCommand::kDeleteRequest) paths.push_back(PayloadText(s.Payload));
    return paths;
  }

  static constexpr const char* kTarget = "\\ProgramFiles\\Game.tap";
  TScriptedReceiver& script = TScriptedReceiver::Current();
  std::shared_ptr<TTopfieldReceiver> r;
  fs::path source;
  std::string temporary;
  std::string temporaryName;
  TEventLog events;
};

TEST_F(UsbScriptedReplaceTest, DeletesTheOldFileThenRenames) {
  QueueListing({"Game.tap", temporaryName});
  script.Queue(script.Packet(UsbCommand::kReplyOk));  // delete
  script.Queue(script.Packet(UsbCommand::kReplyOk));  // rename
  EndTransfer();
  EXPECT_TRUE(events.Has("AfterCopy"));
  ASSERT_EQ(Sent(UsbCommand::kRenameRequest), 1);
  const auto& rename = script.sent.back();
  EXPECT_EQ(rename.Command, UsbCommand::kRenameRequest);
  const std::string from = temporary;
  const std::string to = kTarget;
  std::vector<uint8_t> payload{0, static_cast<uint8_t>(from.size() + 1)};
  payload.insert(payload.end(), from.begin(), from.end());
  payload.push_back(0);
  payload.insert(payload.end(), {0, static_cast<uint8_t>(to.size() + 1)});
  payload.insert(payload.end(), to.begin(), to.end());
  payload.push_back(0);
  EXPECT_EQ(rename.Payload, payload);
}

// The rename happened but its answer was lost: the folder shows it, and it is not sent again.
TEST_F(UsbScriptedReplaceTest, ALostRenameAnswerIsLookedUpNotResent) {
  QueueListing({"Game.tap", temporaryName});
  script.Queue(script.Packet(UsbCommand::kReplyOk));  // delete
  script.Queue({0x01, 0x02});                         // the rename's answer, spoiled
  QueueListing({"Game.tap"});                         // no temporary file any more
  QueueListing({"Game.tap"});
  EndTransfer();
  EXPECT_TRUE(events.Has("AfterCopy"));
  EXPECT_EQ(Sent(UsbCommand::kRenameRequest), 1);
  EXPECT_EQ(r->LeftUnderTemporaryName(), "");
}

// A receiver that refuses the rename after the old file went: the file goes up again under the
// target's name, and the temporary file, the whole new file all along, goes only after that.
TEST_F(UsbScriptedReplaceTest, ARefusedRenameSendsThePlainUploadBeforeDroppingTheTemporary) {
  QueueListing({"Game.tap", temporaryName});
  script.Queue(script.Packet(UsbCommand::kReplyOk));             // delete
  script.Queue(script.Packet(UsbCommand::kFail, {0, 0, 0, 2}));  // rename: unknown command
  QueueListing({temporaryName});  // the target's name is clear for the plain upload
  EndTransfer();
  EXPECT_FALSE(events.Has("AfterCopy")) << "the plain upload is still to come";
  EXPECT_TRUE(r->TransferRunning());
  EXPECT_EQ(script.uploads, (std::vector<std::string>{temporary, kTarget}));
  EXPECT_EQ(Deleted(), std::vector<std::string>{kTarget}) << "the temporary file stays meanwhile";

  QueueListing({"Game.tap", temporaryName});
  script.Queue(script.Packet(UsbCommand::kReplyOk));  // the temporary file's delete
  EndTransfer();
  EXPECT_TRUE(events.Has("AfterCopy"));
  EXPECT_EQ(Deleted(), (std::vector<std::string>{kTarget, temporary}));
  EXPECT_EQ(r->LeftUnderTemporaryName(), "");

  // The next upload still goes through a temporary name.
  QueueListing({"Game.tap"});
  ASSERT_TRUE(r->CopyFile(source.string(), "#:\\ProgramFiles\\Other.tap"));
  EXPECT_TRUE(IsReplacementNameOf(script.uploads.back(), "\\ProgramFiles\\Other.tap"))
      << script.uploads.back();
}

// When the plain upload fails too, the whole new file stays under its temporary name, and the
// component says where.
TEST_F(UsbScriptedReplaceTest, APlainUploadThatFailsLeavesTheTemporaryNamed) {
  QueueListing({"Game.tap", temporaryName});
  script.Queue(script.Packet(UsbCommand::kReplyOk));             // delete
  script.Queue(script.Packet(UsbCommand::kFail, {0, 0, 0, 2}));  // rename refused
  QueueListing({temporaryName});
  EndTransfer();
  ASSERT_TRUE(r->TransferRunning());
  EndTransfer(false);
  EXPECT_TRUE(events.Has("CopyFailed"));
  EXPECT_EQ(Deleted(), std::vector<std::string>{kTarget});
  EXPECT_EQ(r->LeftUnderTemporaryName(), temporary);
}

TEST_F(UsbScriptedReplaceTest, AnOldFileThatStaysKeepsItsPlace) {
  QueueListing({"Game.tap", temporaryName});
  // Every delete is refused, and the folder still shows the old file.
  for (int i = 0; i < 4; ++i) script.Queue(script.Packet(UsbCommand::kFail, {0, 0, 0, 6}));
  QueueListing({"Game.tap", temporaryName});
  QueueListing({"Game.tap", temporaryName});
  script.Queue(script.Packet(UsbCommand::kReplyOk));  // the temporary file's delete
  EndTransfer();
  EXPECT_TRUE(events.Has("CopyFailed"));
  EXPECT_EQ(Sent(UsbCommand::kRenameRequest), 0);
  EXPECT_EQ(PayloadText(script.sent.back().Payload), temporary);
  EXPECT_EQ(r->LeftUnderTemporaryName(), "");
}

TEST_F(UsbScriptedReplaceTest, AFolderOfTheTargetsNameIsNeverDeleted) {
  script.QueueListing({{"Game.tap", 1}});
  QueueListing({temporaryName});
  script.Queue(script.Packet(UsbCommand::kReplyOk));
  EndTransfer();
  EXPECT_TRUE(events.Has("CopyFailed"));
  EXPECT_EQ(Deleted(), std::vector<std::string>{temporary});
}

}  // namespace
