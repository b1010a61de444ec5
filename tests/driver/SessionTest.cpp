// The engine against a receiver written from the protocol's facts: a receiver counts as found only
// once it answered READY; no request ever reads an earlier one's answer; replies split over two
// transfers, or read with a time-out, still arrive whole; and the poll never waits for a receiver.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "Engine.h"
#include "FakeWire.h"
#include "TestWindow.h"

using namespace stowmaster::usb;

namespace {

// Written as numbers apart from the library's own constants, so that a wrong value there can show
// up as a failure.
constexpr uint32_t kCancelCode = 0x0003, kReadyCode = 0x0100, kListCode = 0x1002,
                   kDeleteCode = 0x1005;

// Runs a real Engine over a FakeWire. The engine owns the wire; wire_ is a plain pointer kept to
// script replies and look at what was sent, and is valid only as long as engine_ lives.
class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    auto wire = std::make_unique<FakeWire>();
    wire_ = wire.get();
    engine_ = std::make_unique<Engine>(std::move(wire));
  }

  // One request as the program sends it through the library, and the answer it reads.
  std::vector<uint8_t> Ask(uint32_t command, const std::vector<uint8_t>& payload = {}) {
    EXPECT_TRUE(engine_->CommandSend(command, payload.data(), payload.size()));
    std::vector<uint8_t> buffer(0xFFFF);
    // Shrinks the buffer to what was read, so a request without an answer gives an empty vector.
    buffer.resize(engine_->Read(buffer.data(), buffer.size()));
    return buffer;
  }
  static uint32_t CommandOf(const std::vector<uint8_t>& packet) {
    // A packet too short to hold a command gives 0, which none of the tests expects.
    if (packet.size() < 8) return 0;
    return static_cast<uint32_t>(packet[4]) << 24 | packet[5] << 16 | packet[6] << 8 | packet[7];
  }

  FakeWire* wire_ = nullptr;
  std::unique_ptr<Engine> engine_;
  TestWindow window_;
};

const std::vector<uint8_t> kRoot{'\\', 0};

// Both stale replies are queued before the first command. Were the FAIL still there when CANCEL is
// sent, it could pass for CANCEL's answer, and the real answers would then each be read one
// request too late.
TEST_F(SessionTest, RepliesLeftByAnEarlierSessionAreDroppedBeforeCancel) {
  wire_->Queue(0x100A, std::vector<uint8_t>(40, 7));  // file data of a cut download
  wire_->Queue(0x0001, {0, 0, 0, 3});                 // a FAIL, which answers any request
  ASSERT_TRUE(engine_->StartPnpNotice(window_.Handle()));
  EXPECT_EQ(wire_->SentCommands(), (std::vector<uint32_t>{kCancelCode, kReadyCode}))
      << "one cancel is enough when its own answer is read";
  EXPECT_EQ(CommandOf(Ask(kListCode, kRoot)), 0x1004u);
}

TEST_F(SessionTest, AReadyThatTakesSecondsIsWaitedFor) {
  wire_->respond = [](FakeWire& wire, uint32_t command) {
    // The 3000 is delayMs, which the reads count down without sleeping.
    if (command == kReadyCode) return wire.Queue(FakeReply{WirePacket(0x0002), 3000});
    FakeWire::Healthy(wire, command);
  };
  ASSERT_TRUE(engine_->StartPnpNotice(window_.Handle()));
  EXPECT_EQ(CommandOf(Ask(kListCode, kRoot)), 0x1004u) << "READY's answer is not read as this one";
}

// CANCEL is answered and READY is not, so the device opens but must not count as found. The engine
// has to close it, keep the reason and give out no identity.
TEST_F(SessionTest, AReceiverThatNeverAnswersReadyIsNotFound) {
  wire_->respond = [](FakeWire& wire, uint32_t command) {
    if (command != kReadyCode) FakeWire::Healthy(wire, command);
  };
  EXPECT_FALSE(engine_->StartPnpNotice(window_.Handle()));
  EXPECT_FALSE(engine_->IsOpen());
  EXPECT_EQ(engine_->OpenProblem(), STOWMASTER_OPEN_PROBLEM_NO_ANSWER);
  EXPECT_GE(wire_->closes, 1) << "released for other programs";
  uint32_t vendor = 0, product = 0;
  EXPECT_FALSE(engine_->GetDeviceVidPid(&vendor, &product));
}

TEST_F(SessionTest, WhyAReceiverCannotBeOpenedIsKept) {
  const std::array<std::pair<OpenResult, int>, 3> cases{{
      {OpenResult::kAccessDenied, STOWMASTER_OPEN_PROBLEM_ACCESS_DENIED},
      {OpenResult::kBusy, STOWMASTER_OPEN_PROBLEM_BUSY},
      {OpenResult::kNoDevice, STOWMASTER_OPEN_PROBLEM_NONE},
  }};
  // NoDevice comes last on purpose of the check: the problem must return to NONE and not stay at
  // BUSY from the pass before.
  for (const auto& [result, problem] : cases) {
    wire_->openResult = result;
    EXPECT_FALSE(engine_->StartPnpNotice(window_.Handle()));
    EXPECT_EQ(engine_->OpenProblem(), problem) << static_cast<int>(result);
  }
  // Opening failed each time, so not even a CANCEL may have gone out.
  EXPECT_TRUE(wire_->SentCommands().empty());
}

TEST_F(SessionTest, AnAnswerThatComesTooLateIsDrainedBeforeTheNextRequest) {
  ASSERT_TRUE(engine_->StartPnpNotice(window_.Handle()));
  int deletes = 0;
  // Replaced only after the start, so CANCEL and READY got their usual answers. The counter is
  // captured by reference and lives until the test ends, beyond the last request.
  wire_->respond = [&deletes](FakeWire& wire, uint32_t command) {
    if (command != kDeleteCode) return FakeWire::Healthy(wire, command);
    // The first delete's SUCCESS comes after the read gave up; the second is refused.
    if (++deletes == 1) return wire.Queue(FakeReply{WirePacket(0x0002), 11300});
    wire.Queue(0x0001, {0, 0, 0, 6});
  };
  const std::vector<uint8_t> path{'\\', 'A', 0};
  // The read gives up before 11300 ms have been counted down, which leaves the SUCCESS in the
  // queue with the rest of its delay.
  EXPECT_TRUE(Ask(kDeleteCode, path).empty());
  EXPECT_EQ(CommandOf(Ask(kDeleteCode, path)), 0x0001u) << "not the first delete's late SUCCESS";
  // The late SUCCESS and the FAIL must both be used up, or the next request would find one of
  // them.
  EXPECT_EQ(wire_->Queued(), 0u);
}

TEST_F(SessionTest, RepliesArriveWholeHoweverTheTransfersCut) {
  ASSERT_TRUE(engine_->StartPnpNotice(window_.Handle()));
  // Three entries of 114 bytes make 342, so the whole reply has 350 bytes. Split after the header
  // it comes as 8 and then 342, and the engine must read on until it has them all. In the last
  // case all 350 come with a time-out status, so the byte count has to be heeded as well as the
  // status.
  const std::vector<uint8_t> entries(3 * 114, 0x41);
  struct Case {
    const char* what;
    FakeReply reply;
  };
  const std::array<Case, 3> cases{{
      {"in one transfer", FakeReply{WirePacket(0x1003, entries)}},
      {"split after the header", FakeReply{WirePacket(0x1003, entries), 0, 8}},
      {"read with a time-out", FakeReply{WirePacket(0x1003, entries), 0, 0, true}},
  }};
  for (const Case& c : cases) {
    wire_->respond = [&c](FakeWire& wire, uint32_t command) {
      if (command == kListCode) return wire.Queue(c.reply);
      FakeWire::Healthy(wire, command);
    };
    const std::vector<uint8_t> reply = Ask(kListCode, kRoot);
    EXPECT_EQ(reply.size(), 8 + entries.size()) << c.what;
    EXPECT_EQ(CommandOf(reply), 0x1003u) << c.what;
  }
}

// One request gets three replies and Ask reads once. The engine must pass over the first two by
// their commands and return the third.
TEST_F(SessionTest, AReplyThatAnswersNothingAskedIsDropped) {
  ASSERT_TRUE(engine_->StartPnpNotice(window_.Handle()));
  wire_->respond = [](FakeWire& wire, uint32_t command) {
    if (command != kListCode) return FakeWire::Healthy(wire, command);
    wire.Queue(0x0002);  // a SUCCESS does not answer a listing
    wire.Queue(0x1009, std::vector<uint8_t>(114, 0));
    wire.Queue(0x1004);
  };
  EXPECT_EQ(CommandOf(Ask(kListCode, kRoot)), 0x1004u);
}

TEST_F(SessionTest, ThePollNeverWaitsForTheReceiverToAnswer) {
  // With no device at the start, the opening is left to the poll. FakeWire gives no hotplug
  // notices, so nothing else begins it.
  wire_->openResult = OpenResult::kNoDevice;
  EXPECT_FALSE(engine_->StartPnpNotice(window_.Handle()));
  wire_->openResult = OpenResult::kOpened;  // plugged in while the program polls
  // Held before the first poll, because otherwise READY could be answered before the checks below
  // run.
  wire_->HoldReady();
  EXPECT_FALSE(engine_->TryDeviceOpen()) << "opening begins, nothing is found yet";
  while (!wire_->Holding()) std::this_thread::yield();
  // The other thread is now known to be waiting inside Read. That both calls return false while it
  // is held shows that they do not wait for the answer.
  EXPECT_FALSE(engine_->TryDeviceOpen());
  EXPECT_FALSE(engine_->DeviceArrival(nullptr));
  wire_->Release();
  EXPECT_TRUE(OpenOnArrival(
      window_, [this](const char* name) { return engine_->DeviceArrival(name) ? 1 : 0; }, nullptr));
  EXPECT_TRUE(engine_->TryDeviceOpen());
}

TEST_F(SessionTest, NoTransferOfASessionIsAMultipleOf64Bytes) {
  ASSERT_TRUE(engine_->StartPnpNotice(window_.Handle()));
  // Payloads of 0 to 299 bytes make packets of 8 to 307. Among them are 55 and 56, which with the
  // header come to 63, padded to 64, and to 64 itself; the same happens near 128, 192 and 256.
  for (size_t length = 0; length < 300; ++length) {
    const std::vector<uint8_t> path(length, 'a');
    engine_->CommandSend(kDeleteCode, path.data(), path.size());
  }
  // The sizes are those of the wire, padding included, and CANCEL and READY from the start are
  // checked along with the deletes.
  for (const size_t size : wire_->SentSizes()) ASSERT_NE(size % 64, 0u) << size;
}

}  // namespace
