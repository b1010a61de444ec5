// The packet exchange against a scripted receiver: replies no healthy receiver sends.
#include <gtest/gtest.h>

#include "UsbTestSupport.h"

namespace {

using UsbExchangeTest = TScriptedReceiverTest;

// Shortens the bytes but leaves the length field in the header as it was, so the packet claims
// more than was read.
std::vector<uint8_t> Cut(std::vector<uint8_t> packet, std::size_t size) {
  packet.resize(size);
  return packet;
}

TEST_F(UsbExchangeTest, ReadReplyJudgesEachPacket) {
  const auto ok = script.Packet(UsbCommand::kReplyOk);
  auto badCheck = ok;
  // One flipped bit in the check value is enough to spoil the packet; its length stays right, so
  // only the check can fail.
  badCheck[3] ^= 0x01;
  auto tooShort = ok;
  tooShort[1] = 7;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t count;
    bool usable;
    int fault;
  };
  // The count says how many bytes were read, whatever the buffer holds. The third packet has 8 + 3
  // = 11 bytes but a count of 9, so its length reaches beyond the read.
  const std::vector<Case> cases{
      {"an 8-byte success", ok, 8, true, 0},
      {"nothing read", ok, 0, false, 4},
      {"length beyond the read", script.Packet(UsbCommand::kListEntries, {1, 2, 3}), 9, false, 5},
      {"length below 8", tooShort, 8, false, 5},
      {"bad check value", badCheck, 8, false, 1},
  };
  for (const Case& c : cases) {
    // These start values match no expected result, so a value that ReadReply failed to set would
    // show.
    uint32_t command = 99;
    int fault = -1;
    const uint8_t* payload = nullptr;
    uint32_t length = 99;
    EXPECT_EQ(receiver->ReadReply(c.bytes.data(), c.count, command, fault, payload, length),
              c.usable)
        << c.what;
    EXPECT_EQ(fault, c.fault) << c.what;
    if (c.usable) {
      EXPECT_EQ(command, UsbCommand::kReplyOk);
      // The payload length leaves out the 8-byte header: 8 - 8 = 0.
      EXPECT_EQ(length, 0u) << "empty payload";
    }
  }
  uint32_t command = 0;
  int fault = 0;
  const uint8_t* payload = nullptr;
  uint32_t length = 0;
  // A null buffer counts as nothing read, even with a count of 8.
  EXPECT_FALSE(receiver->ReadReply(nullptr, 8, command, fault, payload, length));
  EXPECT_EQ(fault, 4);
}

TEST_F(UsbExchangeTest, ListingCodesFollowTheRepliesReceived) {
  const auto entries = TScriptedReceiver::Entries({{"A.tap"}, {"B.tap"}});
  const auto entriesPacket = script.Packet(UsbCommand::kListEntries, entries);
  auto badCheck = entriesPacket;
  badCheck[2] ^= 0x40;
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> replies;
    uint32_t code;
    std::size_t entries;
    int acknowledgements;  // every entries packet and the end of listing
  };
  // Faults found by ReadReply come back as 0xF0000 plus the fault, so a length fault of 5 gives
  // 0xF0005. A valid packet with the wrong command gives 0xF0003. When the end never comes, the
  // call fails but the two entries received so far stay in the listing.
  const std::vector<Case> cases{
      {"end first", {script.Packet(UsbCommand::kListEnd)}, 0, 0, 1},
      {"entries then end", {entriesPacket, script.Packet(UsbCommand::kListEnd)}, 0, 2, 2},
      {"empty entries packet",
       {script.Packet(UsbCommand::kListEntries), script.Packet(UsbCommand::kListEnd)},
       0,
       0,
       2},
      {"length beyond the read", {Cut(entriesPacket, 100)}, 0xF0005, 0, 0},
      {"bad check value", {badCheck}, 0xF0001, 0, 0},
      {"unexpected command", {script.Packet(UsbCommand::kReplyOk)}, 0xF0003, 0, 0},
      {"no reply", {}, 0xF0004, 0, 0},
      {"end never comes", {entriesPacket}, 0xF0004, 2, 1},
  };
  for (const Case& c : cases) {
    script.sent.clear();
    // Assigning replaces the queue, so replies that a failed case left unread do not leak into the
    // next one.
    script.replies.assign(c.replies.begin(), c.replies.end());
    std::shared_ptr<TListing> listing;
    uint32_t code = 1;
    EXPECT_EQ(receiver->RequestListing("\\ProgramFiles\\", "*", 0, listing, code), c.code == 0)
        << c.what;
    EXPECT_EQ(code, c.code) << c.what;
    // A failed request may leave the listing null, which counts as no entries.
    EXPECT_EQ(listing ? listing->Entries.size() : 0u, c.entries) << c.what;
    ASSERT_FALSE(script.sent.empty()) << c.what;
    EXPECT_EQ(script.sent[0].Command, UsbCommand::kListRequest);
    EXPECT_EQ(PayloadText(script.sent[0].Payload), "\\ProgramFiles\\");
    EXPECT_EQ(script.sent[0].Payload.size(), 15u) << "path and its NUL";
    // The first packet sent is the request, so the rest are the acknowledgements. A packet that is
    // refused is not acknowledged.
    EXPECT_EQ(static_cast<int>(script.sent.size()) - 1, c.acknowledgements) << c.what;
  }
}

TEST_F(UsbExchangeTest, AnEntryCutShortIsPaddedWithTheFinalByte) {
  auto bytes = TScriptedReceiver::Entries({{"A.tap"}, {"B.tap"}});
  // An entry takes 114 bytes, so the second one arrives with only 20. Its index 19 is the last
  // byte received, and the bytes after it up to 113 are filled with that same value.
  bytes.resize(114 + 20);
  bytes.back() = 0x7E;
  script.Queue(script.Packet(UsbCommand::kListEntries, bytes));
  script.Queue(script.Packet(UsbCommand::kListEnd));
  std::shared_ptr<TListing> listing;
  uint32_t code = 1;
  ASSERT_TRUE(receiver->RequestListing("\\", "*", 0, listing, code));
  ASSERT_EQ(listing->Entries.size(), 2u);
  EXPECT_EQ(listing->Entries[1][19], 0x7E);
  EXPECT_EQ(listing->Entries[1][113], 0x7E);
}

TEST_F(UsbExchangeTest, NothingIsSentWhileNotConnected) {
  // This receiver is not connected. Each request must then fail with 0xFFFFFF before anything is
  // sent.
  auto absent = script.MakeReceiver(false);
  std::shared_ptr<TListing> listing;
  uint32_t code = 0;
  EXPECT_FALSE(absent->RequestListing("\\", "*", 0, listing, code));
  EXPECT_EQ(code, 0xFFFFFFu);
  EXPECT_FALSE(absent->RequestMakeDir("\\New", code));
  EXPECT_EQ(code, 0xFFFFFFu);
  EXPECT_FALSE(absent->RequestDelete("\\Old", code));
  EXPECT_EQ(code, 0xFFFFFFu);
  absent->ResetReceiver();
  absent->SetTurboMode(true);
  EXPECT_TRUE(absent->TurboMode()) << "stored without asking the receiver";
  EXPECT_TRUE(script.sent.empty());
}

TEST_F(UsbExchangeTest, TurboChangesOnlyWhenTheReceiverAgrees) {
  // Any answer other than success leaves the mode as it was; the request itself was still sent,
  // with its value as four bytes, highest first.
  script.Queue(script.Packet(0x0001, {0, 0, 0, 3}));
  receiver->SetTurboMode(true);
  EXPECT_FALSE(receiver->TurboMode()) << "refused";
  ASSERT_EQ(script.sent.size(), 1u);
  EXPECT_EQ(script.sent[0].Command, UsbCommand::kTurboRequest);
  EXPECT_EQ(script.sent[0].Payload, (std::vector<uint8_t>{0, 0, 0, 1}));

  script.Queue(script.Packet(UsbCommand::kReplyOk));
  receiver->SetTurboMode(true);
  EXPECT_TRUE(receiver->TurboMode());
}

TEST_F(UsbExchangeTest, MakeDirSendsLengthPathAndNulAndRefusesAHugePath) {
  script.Queue(script.Packet(UsbCommand::kReplyOk));
  uint32_t code = 1;
  EXPECT_TRUE(receiver->RequestMakeDir("\\New", code));
  EXPECT_EQ(code, 0u);
  ASSERT_EQ(script.sent.size(), 1u);
  // The first two bytes are the length, high byte first, and it counts the NUL: four characters
  // and one NUL make 5.
  EXPECT_EQ(script.sent[0].Payload, (std::vector<uint8_t>{0, 5, '\\', 'N', 'e', 'w', 0}));

  script.sent.clear();
  // The path has 65536 characters, and its NUL makes 65537, more than the two length bytes can
  // hold. It is refused before sending.
  EXPECT_FALSE(receiver->RequestMakeDir("\\" + std::string(65535, 'x'), code));
  EXPECT_EQ(code, 161u);
  EXPECT_TRUE(script.sent.empty());
}

TEST_F(UsbExchangeTest, ShortRepliesGiveTheirFaultCodes) {
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> replies;
    bool sendOk;
    uint32_t code;
  };
  const std::vector<Case> cases{
      {"refused", {script.Packet(0x0001, {0, 0, 0, 6})}, true, 0xF0003},
      {"nothing", {}, true, 0xF0004},
      {"not sent", {}, false, 0xF0004},
  };
  for (const Case& c : cases) {
    // An empty reply list stands for a receiver that stays silent. A failed send gives the same
    // code as that silence, while a refusal has its own.
    script.replies.assign(c.replies.begin(), c.replies.end());
    script.sendOk = c.sendOk;
    uint32_t code = 0;
    EXPECT_FALSE(receiver->RequestDelete("\\ProgramFiles\\A.tap", code)) << c.what;
    EXPECT_EQ(code, c.code) << c.what;
  }
}

TEST_F(UsbExchangeTest, ReplaysAFailedListingAtMostAttemptRetryPlusOneTimes) {
  TTopfieldSearchRec rec;
  EXPECT_EQ(receiver->FindFirst("\\ProgramFiles\\*.tap", 0, rec), 0xF0004u);
  // No reply ever comes, so each attempt is a single list request: the first one and three
  // replays. With a retry count of 0 only the first is left.
  EXPECT_EQ(script.sent.size(), 4u);

  script.sent.clear();
  receiver->SetAttemptRetry(0);
  EXPECT_EQ(receiver->FindFirst("\\ProgramFiles\\*.tap", 0, rec), 0xF0004u);
  EXPECT_EQ(script.sent.size(), 1u);
}

TEST_F(UsbExchangeTest, ResetSendsFourZeroBytesAndReadsNothing) {
  script.Queue(script.Packet(UsbCommand::kReplyOk));
  receiver->ResetReceiver();
  ASSERT_EQ(script.sent.size(), 1u);
  EXPECT_EQ(script.sent[0].Command, UsbCommand::kResetRequest);
  EXPECT_EQ(script.sent[0].Payload, (std::vector<uint8_t>{0, 0, 0, 0}));
  // The queued reply is still there, which shows that the reset did not read it.
  EXPECT_EQ(script.replies.size(), 1u);
}

}  // namespace
