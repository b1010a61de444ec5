// The retry rule for a make-folder or delete whose answer was lost or spoiled: the request may
// have been carried out, so the folder's fresh listing is read before anything is sent again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "UsbTestSupport.h"

namespace {

class UsbRetryTest : public TRunTest {
 protected:
  void TearDown() override {
    script.Reset();
    TRunTest::TearDown();
  }
  int Sent(uint32_t command) const {
    return static_cast<int>(
        std::count_if(script.sent.begin(), script.sent.end(),
                      [command](const auto& s) { return s.Command == command; }));
  }
  std::vector<uint8_t> BadCheck(uint32_t command) {
    auto packet = script.Packet(command);
    packet[3] ^= 0x55;
    return packet;
  }
  TScriptedReceiver& script = TScriptedReceiver::Current();
};

using TEntry = TScriptedReceiver::TEntry;
const TEntry kFolder{"Sub", 1, 0x10};
const TEntry kProgramFiles{"ProgramFiles", 1, 0x10};
const TEntry kFile{"A.tap"};

struct Case {
  const char* what;
  std::vector<uint8_t> reply;  // empty: the answer is lost
  bool outcomeListed;          // the listing after it shows the request took effect
  int requests;                // make-folder requests sent in all
};

TEST_F(UsbRetryTest, AMakeFolderWhoseAnswerWasLostIsCheckedBeforeItIsSentAgain) {
  const std::array<Case, 4> cases{{
      {"lost, folder there", {}, true, 1},
      {"spoiled, folder there", BadCheck(UsbCommand::kReplyOk), true, 1},
      {"lost, folder not there", {}, false, 2},
      {"refused: answered, so sent again without a look", script.Packet(0x0001), false, 2},
  }};
  for (const Case& c : cases) {
    auto r = script.MakeReceiver();
    script.QueueListing({});               // the folder is not there yet
    script.QueueListing({kProgramFiles});  // its parent is
    script.Queue(c.reply);                 // an empty one is read as nothing
    const bool refused = c.reply.size() >= 8 && c.reply[7] == 0x01;
    if (!refused)
      script.QueueListing(c.outcomeListed ? std::vector<TEntry>{kFolder} : std::vector<TEntry>{});
    if (c.requests == 2) script.Queue(script.Packet(UsbCommand::kReplyOk));
    EXPECT_TRUE(r->CreateDir("#:\\ProgramFiles\\Sub")) << c.what;
    EXPECT_EQ(Sent(UsbCommand::kMakeDirRequest), c.requests) << c.what;
    EXPECT_TRUE(script.replies.empty()) << c.what;
    script.Reset();
  }
}

TEST_F(UsbRetryTest, ADeleteWhoseAnswerWasLostCountsWhenTheFileIsGone) {
  auto r = script.MakeReceiver();
  script.QueueListing({kFile});  // the file is there
  script.Queue({});              // the delete's answer is lost
  script.QueueListing({});       // and the file is gone
  EXPECT_TRUE(r->DeleteFile("#:\\ProgramFiles\\A.tap"));
  EXPECT_EQ(Sent(UsbCommand::kDeleteRequest), 1);

  script.Reset();
  auto again = script.MakeReceiver();
  script.QueueListing({kFile});
  script.Queue({});
  script.QueueListing({kFile});  // still there: the delete is sent again
  script.Queue(script.Packet(UsbCommand::kReplyOk));
  EXPECT_TRUE(again->DeleteFile("#:\\ProgramFiles\\A.tap"));
  EXPECT_EQ(Sent(UsbCommand::kDeleteRequest), 2);
}

}  // namespace
