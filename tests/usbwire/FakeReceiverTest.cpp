// The fake receiver on its own, through the libusb functions it defines, against the byte
// examples of the receiver's protocol facts: if these hold, the fake speaks the receiver's wire
// and not merely the library's idea of it.
#include <gtest/gtest.h>
#include <libusb.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "WireBytes.h"
#include "fakeusb_control.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The fake's disk, quirk and notes are reached through plain functions and outlast a test, so
// SetUp sets each of them anew before it plugs the receiver in. A test that wants a quirk unplugs,
// sets it, plugs in again and then calls Open, which the tests leave to themselves because some
// expect it to fail.
class FakeReceiverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FakeUsbSetDisk(disk.Path().c_str()));
    FakeUsbSetQuirk("none");
    FakeUsbClearViolations();
    ASSERT_TRUE(FakeUsbPlug());
    ASSERT_EQ(libusb_init(&context), 0);
  }
  void TearDown() override {
    // The handle is still null when a test never got as far as opening; an open one must be closed
    // before its context goes.
    if (handle) libusb_close(handle);
    libusb_exit(context);
    FakeUsbUnplug();
  }
  // Opens and claims the receiver; returns the libusb result of the first step that failed.
  int Open() {
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context, &list);
    libusb_device* device = count > 0 ? list[0] : nullptr;
    libusb_device_descriptor descriptor{};
    EXPECT_EQ(libusb_get_device_descriptor(device, &descriptor), 0);
    EXPECT_EQ(descriptor.idVendor, 0x11DB);
    EXPECT_EQ(descriptor.idProduct, 0x1000);
    int result = libusb_open(device, &handle);
    libusb_free_device_list(list, 1);
    // The open handle holds its own reference to the device, so the list could be freed before
    // this. If the claim fails the handle stays open, and the caller or TearDown has to close it.
    if (result == 0) result = libusb_claim_interface(handle, 0);
    return result;
  }
  int Write(const Bytes& bytes) {
    int sent = 0;
    // libusb takes a non-const buffer for both directions but does not write to it on an OUT
    // endpoint such as 0x01.
    return libusb_bulk_transfer(handle, 0x01, const_cast<uint8_t*>(bytes.data()),
                                static_cast<int>(bytes.size()), &sent, 500);
  }
  // One IN transfer; empty with the libusb result in result when it failed.
  Bytes Read(int* result = nullptr) {
    // As large as a 16-bit length can say, so a whole packet fits in one transfer.
    Bytes buffer(0xFFFF);
    int got = 0;
    const int status = libusb_bulk_transfer(handle, 0x82, buffer.data(),
                                            static_cast<int>(buffer.size()), &got, 500);
    if (result) *result = status;
    buffer.resize(status == 0 ? static_cast<size_t>(got) : 0);
    return buffer;
  }
  static Bytes Frame(uint32_t command, const Bytes& payload = {}) {
    return fakeusb::EncodeForWire(fakeusb::Packet{command, payload});
  }
  std::string Violations() {
    std::string text(4096, '\0');
    FakeUsbViolations(text.data(), text.size());
    // Going through c_str() ends the text at its first NUL; all 4096 bytes would not compare equal
    // to an empty string.
    return text.c_str();
  }

  ScratchFolder disk;
  libusb_context* context = nullptr;
  libusb_device_handle* handle = nullptr;
};

// The wire swaps the bytes of each pair. Swapped back, this reads 00 08, C1 81, 00 00 00 02:
// length 8, check value 0xC181, command 2. The turbo request below reads as length 12, command
// 0x0102 and a payload of 00 00 00 01.
const Bytes kSuccessOnWire{0x08, 0x00, 0x81, 0xc1, 0x00, 0x00, 0x02, 0x00};
const Bytes kCancelOnWire{0x08, 0x00, 0x40, 0x01, 0x00, 0x00, 0x03, 0x00};
const Bytes kReadyOnWire{0x08, 0x00, 0x01, 0x90, 0x00, 0x00, 0x00, 0x01};
const Bytes kTurboOnOnWire{0x0c, 0x00, 0xb9, 0xd1, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00, 0x01, 0x00};

TEST(FakeWireBytes, MatchTheProtocolExamples) {
  const std::string digits = "123456789";
  EXPECT_EQ(fakeusb::Crc16Arc(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()),
            0xBB3D);
  EXPECT_EQ(fakeusb::EncodeForWire({0x0002, {}}), kSuccessOnWire);
  EXPECT_EQ(fakeusb::EncodeForWire({0x0003, {}}), kCancelOnWire);
  EXPECT_EQ(fakeusb::EncodeForWire({0x0100, {}}), kReadyOnWire);
  EXPECT_EQ(fakeusb::EncodeForWire({0x0102, {0, 0, 0, 1}}), kTurboOnOnWire);
}

TEST_F(FakeReceiverTest, AnswersTheSessionStartAndTurboAsTheExamplesShow) {
  ASSERT_EQ(Open(), 0);
  // Each answer is read before the next request goes out, since a request sent over an unread
  // reply is noted as a violation and the last check expects none.
  for (const Bytes& request : {kCancelOnWire, kReadyOnWire, kTurboOnOnWire}) {
    ASSERT_EQ(Write(request), 0);
    EXPECT_EQ(Read(), kSuccessOnWire);
  }
  EXPECT_TRUE(FakeUsbTurbo());
  ASSERT_EQ(Write(Frame(0x0102, {0, 0, 0, 0})), 0);
  EXPECT_EQ(Read(), kSuccessOnWire);
  EXPECT_FALSE(FakeUsbTurbo());
  EXPECT_EQ(Violations(), "");
}

TEST_F(FakeReceiverTest, ListsAFolderIn114ByteEntries) {
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // listed. 70000 is above 65535, so a size kept in 16 bits would show up as wrong.
  std::ofstream(disk.Path() / "A.tap", std::ios::binary) << std::string(70000, 'x');
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(Write(Frame(0x1002, {'\\', 0})), 0);
  const Bytes reply = Read();
  ASSERT_EQ(reply.size(), 8u + 114u);
  Bytes packet = reply;
  // Swapping the pairs back gives big-endian fields at their plain offsets; before this, entry[5]
  // and the name would be read from the wrong bytes.
  fakeusb::SwapPairs(packet.data(), packet.size());
  EXPECT_EQ(fakeusb::ReadU16(packet.data()), 122);
  EXPECT_EQ(fakeusb::ReadU32(packet.data() + 4), 0x1003u);
  const uint8_t* entry = packet.data() + 8;
  EXPECT_GT(fakeusb::ReadU16(entry), 60000) << "an MJD of this century";
  EXPECT_EQ(entry[5], 2) << "a file";
  EXPECT_EQ(fakeusb::ReadU64(entry + 6), 70000u);
  EXPECT_STREQ(reinterpret_cast<const char*>(entry + 14), "A.tap");
  // The host acknowledges each listing packet with a success packet, and the end of the listing is
  // read after the entries are acknowledged.
  ASSERT_EQ(Write(kSuccessOnWire), 0);
  EXPECT_EQ(Read(), Frame(0x1004));
  ASSERT_EQ(Write(kSuccessOnWire), 0) << "an acknowledged end of listing";
  EXPECT_EQ(Violations(), "");
}

// Each rule broken towards the receiver is noted in words; none of them crashes or hangs it.
TEST_F(FakeReceiverTest, NotesEveryRuleBrokenTowardsIt) {
  struct Case {
    const char* what;
    std::vector<Bytes> writes;
    const char* noted;
  };
  Bytes badCheck = kReadyOnWire;
  badCheck[2] ^= 0xFF;
  // A make-folder request of exactly 64 bytes: header 8, length 2, path 53 with its NUL.
  Bytes folderPayload(2 + 53, 'F');
  // The path's length goes in two bytes, high byte first, and counts the NUL. Header and payload
  // make 63 bytes, and the wire carries bytes in pairs, so the transfer comes to 64.
  folderPayload[0] = 0;
  folderPayload[1] = 53;
  folderPayload[2] = '\\';
  folderPayload.back() = 0;
  const Bytes folder64 = Frame(0x1007, folderPayload);
  // In the Length case 0x20 0x00 swaps to 0x0020, which is 32, while the transfer carries 8 bytes.
  // In the first case the unread reply is the success, 0x0002, that answers the first of the two
  // requests.
  const std::vector<Case> cases{
      {"a second request before the first answer is read",
       {kReadyOnWire, kReadyOnWire},
       "request 0x0100 sent while the reply 0x0002 is unread"},
      {"a wrong check value", {badCheck}, "wrong check value"},
      {"a transfer of a multiple of 64 bytes", {folder64}, "a multiple of 64"},
      {"a packet shorter than its header", {Bytes{0x08, 0x00, 0x01}}, "shorter than a packet"},
      {"a Length that does not fit the transfer",
       {Bytes{0x20, 0x00, 0, 0, 0, 0, 0, 1}},
       "whose Length is 32"},
      {"file data outside a transfer", {Frame(0x100A, Bytes(16, 0))}, "outside a transfer"},
  };
  for (const auto& [what, writes, noted] : cases) {
    SCOPED_TRACE(what);
    FakeUsbClearViolations();
    // Each case gets a new session, so that an unread reply or a half-understood packet of the
    // case before does not disturb it. The handle is nulled because Open may fail before it sets a
    // new one.
    if (handle) libusb_close(handle);
    handle = nullptr;
    FakeUsbUnplug();
    ASSERT_TRUE(FakeUsbPlug());
    ASSERT_EQ(Open(), 0);
    for (const Bytes& bytes : writes) ASSERT_EQ(Write(bytes), 0);
    // Looks for the expected words within the notes, so further notes do not fail the case.
    EXPECT_NE(Violations().find(noted), std::string::npos) << Violations();
  }
}

TEST_F(FakeReceiverTest, AWrongCheckValueIsAnsweredWithACheckError) {
  ASSERT_EQ(Open(), 0);
  Bytes request = kReadyOnWire;
  // Byte 3 on the wire is the high half of the check value, which turns from 0x9001 into 0x9101.
  request[3] ^= 0x01;
  ASSERT_EQ(Write(request), 0);
  Bytes reply = Read();
  fakeusb::SwapPairs(reply.data(), reply.size());
  // A header of 8 bytes and a four-byte error code; both the reply's command and the code are 1.
  ASSERT_EQ(reply.size(), 12u);
  EXPECT_EQ(fakeusb::ReadU32(reply.data() + 4), 0x0001u);
  EXPECT_EQ(fakeusb::ReadU32(reply.data() + 8), 1u);
}

TEST_F(FakeReceiverTest, AStalledInEndpointHoldsTheAnswerUntilTheHaltIsCleared) {
  FakeUsbUnplug();
  FakeUsbSetQuirk("stall-in");
  ASSERT_TRUE(FakeUsbPlug());
  ASSERT_EQ(Open(), 0);
  // The write goes through because the halt is on the IN endpoint, 0x82, and not on the OUT
  // endpoint.
  ASSERT_EQ(Write(Frame(0x1002, {'\\', 0})), 0);
  int result = 0;
  Read(&result);
  EXPECT_EQ(result, LIBUSB_ERROR_PIPE);
  Read(&result);
  EXPECT_EQ(result, LIBUSB_ERROR_PIPE) << "stays halted";
  ASSERT_EQ(libusb_clear_halt(handle, 0x82), 0);
  // The scratch folder is empty, so the listing's first packet is already its end, 0x1004.
  EXPECT_EQ(Read(), Frame(0x1004)) << "the request arrived: its answer waits";
}

TEST_F(FakeReceiverTest, OpeningFaultsComeAsLibusbErrors) {
  const std::vector<std::pair<const char*, int>> cases{{"access-denied", LIBUSB_ERROR_ACCESS},
                                                       {"busy", LIBUSB_ERROR_BUSY}};
  for (const auto& [quirk, error] : cases) {
    SCOPED_TRACE(quirk);
    FakeUsbUnplug();
    FakeUsbSetQuirk(quirk);
    ASSERT_TRUE(FakeUsbPlug());
    EXPECT_EQ(Open(), error);
    // A failed claim leaves an open handle and a failed open leaves none. Nulling it keeps
    // TearDown from closing the same handle twice.
    if (handle) libusb_close(handle);
    handle = nullptr;
  }
}

TEST_F(FakeReceiverTest, AnInterfaceThatNeedsItsAlternateSettingMovesNothingUntilThen) {
  FakeUsbUnplug();
  FakeUsbSetQuirk("alt-setting");
  ASSERT_TRUE(FakeUsbPlug());
  ASSERT_EQ(Open(), 0);
  // Opening and claiming succeed with this quirk; the transfer is what fails. Setting 0 has to be
  // selected explicitly before bytes move.
  EXPECT_EQ(Write(kCancelOnWire), LIBUSB_ERROR_IO);
  ASSERT_EQ(libusb_set_interface_alt_setting(handle, 0, 0), 0);
  ASSERT_EQ(Write(kCancelOnWire), 0);
  EXPECT_EQ(Read(), kSuccessOnWire);
}

TEST_F(FakeReceiverTest, ASplitReplyComesInTwoTransfers) {
  std::ofstream(disk.Path() / "A.tap") << "a";
  FakeUsbUnplug();
  FakeUsbSetQuirk("split-reply");
  ASSERT_TRUE(FakeUsbPlug());
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(Write(Frame(0x1002, {'\\', 0})), 0);
  Bytes joined = Read();
  // One entry makes a reply of 122 bytes, so 64 come first and 58 are left for the second read.
  EXPECT_EQ(joined.size(), 64u);
  const Bytes rest = Read();
  joined.insert(joined.end(), rest.begin(), rest.end());
  EXPECT_EQ(joined.size(), 122u);
}

TEST_F(FakeReceiverTest, ClosingInTurboOrInATransferIsNoted) {
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(Write(kTurboOnOnWire), 0);
  // Takes the turbo answer off the wire, so the upload request does not go out over an unread
  // reply.
  Read();
  Bytes request{0, 0, 5};  // upload, length 5
  for (char c : std::string("\\A.b")) request.push_back(static_cast<uint8_t>(c));
  // The NUL is the fifth byte of the length given above: four characters of path and this one.
  request.push_back(0);
  ASSERT_EQ(Write(Frame(0x1008, request)), 0);
  EXPECT_EQ(Read(), kSuccessOnWire);
  // Releasing the interface is enough to have both notes made; the handle itself is closed later,
  // in TearDown.
  libusb_release_interface(handle, 0);
  const std::string noted = Violations();
  EXPECT_NE(noted.find("turbo left on"), std::string::npos) << noted;
  EXPECT_NE(noted.find("a transfer left open"), std::string::npos) << noted;
}

}  // namespace
