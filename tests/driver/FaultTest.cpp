// Each fault of the simulated receiver gives the failure the library promises: a bad packet
// reaches the program as received, and a transfer ends with a failure notice, never hangs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "ByteOrder.h"
#include "Crc16.h"
#include "Packet.h"
#include "SimEngineFixture.h"

using namespace stowmaster::usb;
using stowmaster::sim::SimFault;

namespace {

// Runs one upload and one download under each fault in a table, then checks single replies byte by
// byte. The transfer test walks from connecting, through the fault, to the end notices, plugging
// the receiver in again where the fault took it away, and finishes with a healthy upload. The
// reply tests skip the transfer code: they send one command, read the answer into a small buffer
// and inspect its fields. Both share the fixture's engine, simulated receiver, scratch folders and
// window.
struct FaultCase {
  const char* name;
  SimFault fault;
  bool transferSucceeds;
};

constexpr std::array<FaultCase, 7> kFaults{{
    {"bad-check", SimFault::kBadCheck, false},
    {"short-reply", SimFault::kShortReply, false},
    {"wrong-command", SimFault::kWrongCommand, false},
    {"no-reply", SimFault::kNoReply, false},
    {"remove-during-transfer", SimFault::kRemoveDuringTransfer, false},
    {"refuse-turbo", SimFault::kRefuseTurbo, true},
    {"slow-link", SimFault::kSlowLink, true},
}};

}  // namespace

class FaultTest : public SimEngineTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, UploadAndDownloadEndWithTheExpectedNotice) {
  const FaultCase& c = GetParam();
  Connect();
  // With 16 bytes of header and offset, 65518 data bytes make a packet of 65534, the largest even
  // size a 16-bit Length can hold. Three times that cannot fit in two packets, so a fault meets a
  // transfer of several.
  disk_.Write("there.bin", std::string(3 * 65518, 'd'));
  const auto source = local_.Write("up.bin", std::string(3 * 65518, 'u'));
  sim_->SetFault(c.fault);

  // After a removal the program closes the receiver; plugged in again it opens anew.
  const auto replugIfRemoved = [&] {
    if (c.fault != SimFault::kRemoveDuringTransfer) return;
    // No wParam is given, so this takes the oldest device-change notice, and the check below
    // proves it is the removal.
    const auto removal = window_.WaitFor(STOWMASTER_WM_DEVICECHANGE);
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->wParam, STOWMASTER_DBT_DEVICEREMOVECOMPLETE);
    EXPECT_TRUE(engine_->DeviceRemoval(removal->data.deviceName));
    ASSERT_TRUE(sim_->Plug());
    const auto arrival = window_.WaitFor(STOWMASTER_WM_DEVICECHANGE);
    ASSERT_TRUE(arrival);
    EXPECT_EQ(arrival->wParam, STOWMASTER_DBT_DEVICEARRIVAL);
    // The first arrival notice is already taken, so the wait inside this helper can only find the
    // second.
    ASSERT_TRUE(OpenOnArrival(arrival->data.deviceName));
  };

  // The result is an optional, and an empty one equals neither true nor false. A transfer that
  // will not start, or sends no notice in time, therefore fails even the cases that expect
  // failure.
  EXPECT_EQ(Upload("\\up.bin", source), c.transferSucceeds);
  replugIfRemoved();
  EXPECT_EQ(Download((local_.Path() / "down.bin").string(), "\\there.bin"), c.transferSucceeds);
  replugIfRemoved();
  if (c.transferSucceeds) {
    EXPECT_EQ(local_.Read("down.bin"), std::string(3 * 65518, 'd'));
  }
  EXPECT_FALSE(sim_->Turbo()) << "a receiver is never left in turbo mode";

  sim_->SetFault(SimFault::kNone);
  EXPECT_EQ(Upload("\\after.bin", source), true) << "the receiver answers again afterwards";
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(kFaults), [](const auto& info) {
  std::string name = info.param.name;
  // GoogleTest allows only letters, digits and underscores in these names, so bad-check becomes
  // bad_check.
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
});

using ReplyFaultTest = SimEngineTest;

// What the program's own packet check sees when it reads a reply through the library.
TEST_F(ReplyFaultTest, BadRepliesReachTheReaderAsReceived) {
  Connect();
  uint8_t buffer[16];
  const auto readAfterReady = [&]() -> size_t {
    // A fatal assertion needs a function returning void, so a refused send is only recorded here
    // and the size read still goes back to the caller.
    EXPECT_TRUE(engine_->CommandSend(kReady, nullptr, 0));
    return engine_->Read(buffer, sizeof buffer);
  };

  ASSERT_EQ(readAfterReady(), 8u);
  PacketView view;
  EXPECT_EQ(ParsePacket(buffer, 8, view), PacketFault::kNone);
  EXPECT_EQ(view.command, kSuccess);

  sim_->SetFault(SimFault::kBadCheck);
  ASSERT_EQ(readAfterReady(), 8u);
  // The check covers Command to the end, here bytes 4 to 7 of 8, and is stored at bytes 2 and 3.
  EXPECT_NE(Crc16(buffer + 4, 4), Load16(buffer + 2));

  sim_->SetFault(SimFault::kShortReply);
  const size_t shortLength = readAfterReady();
  EXPECT_GT(shortLength, 0u);
  EXPECT_LT(shortLength, 8u) << "fewer bytes than the Length field claims";

  sim_->SetFault(SimFault::kWrongCommand);
  EXPECT_EQ(readAfterReady(), 0u) << "a reply that answers nothing asked is dropped";

  sim_->SetFault(SimFault::kNoReply);
  EXPECT_EQ(readAfterReady(), 0u);

  sim_->SetFault(SimFault::kRefuseTurbo);
  const uint8_t on[] = {0, 0, 0, 1};
  ASSERT_TRUE(engine_->CommandSend(kTurbo, on, sizeof on));
  // 8 header bytes and a 4-byte payload.
  ASSERT_EQ(engine_->Read(buffer, sizeof buffer), 12u);
  EXPECT_EQ(Load32(buffer + 4), static_cast<uint32_t>(kFail));
}

TEST_F(ReplyFaultTest, ALongReplyIsCutToTheBufferSoTheReaderSeesItIncomplete) {
  Connect();
  // The folder must not be empty: a bare end of listing is 8 bytes and would fit the buffer.
  disk_.Write("a.tap", "a");
  const uint8_t root[] = {'\\', 0};
  ASSERT_TRUE(engine_->CommandSend(kListRequest, root, sizeof root));
  uint8_t buffer[16];
  ASSERT_EQ(engine_->Read(buffer, sizeof buffer), 16u);
  EXPECT_GT(Load16(buffer), 16) << "Length tells the reader the packet did not fit";
}
