// Framing, check value, byte order, dates and entries, against the receiver's published examples.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "Crc16.h"
#include "DirEntry.h"
#include "FileTransfer.h"
#include "Mjd.h"
#include "Packet.h"

using namespace stowmaster::usb;

namespace {

// The plain definition, one bit at a time from the lowest up, as a reference for the library's
// faster Crc16. It shares no code with it, so an error in one does not hide in the other.
uint16_t BitwiseCrc(const std::vector<uint8_t>& data) {
  uint16_t crc = 0;
  for (uint8_t byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

}  // namespace

TEST(Crc16Test, MatchesTheCheckValueVectors) {
  const std::string check = "123456789";
  EXPECT_EQ(Crc16(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xBB3D);
  // The Command bytes of SUCCESS. The same check appears in the framing test below as 0x81, 0xc1,
  // swapped for the wire.
  const uint8_t success[] = {0x00, 0x00, 0x00, 0x02};
  EXPECT_EQ(Crc16(success, sizeof success), 0xC181);
  EXPECT_EQ(Crc16(nullptr, 0), 0);
}

TEST(Crc16Test, FastPathAgreesWithBitwiseDefinitionAtEveryLengthAndAlignment) {
  std::vector<uint8_t> data(300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131 + 7);
  for (size_t start = 0; start < 9; ++start) {
    // Steps of 7 run through every remainder modulo 8 (0, 7, 6, 5 and so on), so a loop that takes
    // several bytes at once is also tested with each size of leftover tail.
    for (size_t length = 0; start + length <= data.size(); length += 7) {
      const std::vector<uint8_t> part(data.begin() + start, data.begin() + start + length);
      ASSERT_EQ(Crc16(part.data(), part.size()), BitwiseCrc(part))
          << "start " << start << " length " << length;
    }
  }
}

// READY as an example: Length 0x0008, check 0x9001 and Command 0x00000100 give 00 08 90 01 00 00
// 01 00, and swapping each pair gives the 08 00 01 90 00 00 00 01 listed here.
TEST(FramePacketTest, WireBytesEqualTheReceiversExamples) {
  struct Case {
    const char* name;
    uint32_t command;
    std::vector<uint8_t> payload;
    std::vector<uint8_t> wire;
  };
  const std::array<Case, 4> cases{{
      {"success", kSuccess, {}, {0x08, 0x00, 0x81, 0xc1, 0x00, 0x00, 0x02, 0x00}},
      {"cancel", kCancel, {}, {0x08, 0x00, 0x40, 0x01, 0x00, 0x00, 0x03, 0x00}},
      {"ready", kReady, {}, {0x08, 0x00, 0x01, 0x90, 0x00, 0x00, 0x00, 0x01}},
      {"turbo on",
       kTurbo,
       {0, 0, 0, 1},
       {0x0c, 0x00, 0xb9, 0xd1, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00, 0x01, 0x00}},
  }};
  for (const auto& [name, command, payload, wire] : cases) {
    EXPECT_EQ(FramePacket(command, payload.data(), payload.size()), wire) << name;
  }
}

TEST(FramePacketTest, OddLengthIsPaddedAndSwappedBackWhole) {
  const uint8_t payload[] = {'\\', 'A', 0};  // Length 11
  std::vector<uint8_t> wire = FramePacket(kDeleteRequest, payload, sizeof payload);
  ASSERT_EQ(wire.size(), 12u);
  // Once unswapped, the padding is still the twelfth byte. ReceivedPacketLength goes by the Length
  // field and gives 11, so a reader does not take the pad for payload.
  UnswapPairs(wire.data(), wire.size());
  EXPECT_EQ(Load16(wire.data()), 11);
  EXPECT_EQ(wire[11], 0);
  EXPECT_EQ(ReceivedPacketLength(wire.data(), wire.size()), 11u);
  PacketView view;
  ASSERT_EQ(ParsePacket(wire.data(), wire.size(), view), PacketFault::kNone);
  EXPECT_EQ(view.command, kDeleteRequest);
  // Reading the payload as a C string relies on the 0 that ends it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.payload)), "\\A");
}

// A transfer of a multiple of 64 bytes (the full-speed packet size, which covers the multiples
// of 512) never ends for a receiver behind a USB 1.1 hub.
TEST(FramePacketTest, NoTransferIsAMultipleOf64Bytes) {
  const std::vector<uint8_t> zeros(kMaxPayload);
  for (size_t block = 64; block <= kMaxPacket + 64; block += 64) {
    // The lengths around each multiple are the critical ones: 63 padded to an even length would
    // become 64, and 64 is already there. The upper bound keeps the packets within kMaxPacket.
    for (size_t packet = block - 3; packet <= block + 1 && packet <= kMaxPacket; ++packet) {
      // Keeps the unsigned subtraction below from wrapping around.
      if (packet < kHeaderSize) continue;
      const size_t wire = FramePacket(kFileData, zeros.data(), packet - kHeaderSize).size();
      ASSERT_NE(wire % 64, 0u) << "packet " << packet;
      ASSERT_GE(wire, packet);
    }
  }
  // A payload one byte over the maximum is refused with an empty result, not cut.
  EXPECT_TRUE(FramePacket(kFileData, zeros.data(), kMaxPayload + 1).empty());
}

TEST(FramePacketTest, DataChunksAreShortenedInsteadOfPadded) {
  for (size_t wanted = 1; wanted <= kFileChunk; ++wanted) {
    const size_t length = ChunkLength(wanted);
    ASSERT_LE(length, wanted);
    // At most two bytes are given up. Asked for 48, a packet would have 16 + 48 = 64 bytes; 47
    // gives 63, which is padded to 64; 46 gives 62 and is allowed.
    ASSERT_GE(length + 2, wanted);
    // The 16 bytes are the 8-byte header and the 8-byte file offset before the data.
    const size_t packet = 16 + length;
    ASSERT_NE((packet + (packet & 1)) % 64, 0u) << "wanted " << wanted;
  }
  // A full chunk needs no shortening, so a long file is sent in chunks of the full size.
  EXPECT_EQ(ChunkLength(kFileChunk), kFileChunk);
}

TEST(ByteOrderTest, IntegersAreBigEndian) {
  uint8_t bytes[8] = {};
  Store16(bytes, 0x1234);
  EXPECT_EQ(bytes[0], 0x12);
  EXPECT_EQ(Load16(bytes), 0x1234);
  Store24(bytes, 0xABCDEF);
  EXPECT_EQ(Load24(bytes), 0xABCDEFu);
  Store32(bytes, 0xDEADBEEF);
  EXPECT_EQ(bytes[3], 0xEF);
  EXPECT_EQ(Load32(bytes), 0xDEADBEEFu);
  Store64(bytes, 0x0102030405060708ull);
  EXPECT_EQ(bytes[0], 0x01);
  EXPECT_EQ(Load64(bytes), 0x0102030405060708ull);
}

// Checks both directions against the same rows, with both ends of the 16-bit range and a leap day
// among them. Weekday 3 is a Wednesday and 4 a Thursday: days 40587 and 60369 lie 19782 days
// apart, exactly 2826 weeks, so they share a weekday.
TEST(MjdTest, KnownDays) {
  struct Case {
    uint16_t mjd;
    int year, month, day, weekday;
  };
  const std::array<Case, 5> cases{{
      {0, 1858, 11, 17, 3},
      {40587, 1970, 1, 1, 4},
      {52640, 2003, 1, 1, 3},
      {60369, 2024, 2, 29, 4},
      {0xFFFF, 2038, 4, 22, 4},
  }};
  for (const auto& c : cases) {
    const CivilDate date = DateOfMjd(c.mjd);
    EXPECT_EQ(date.year, c.year) << c.mjd;
    EXPECT_EQ(date.month, c.month) << c.mjd;
    EXPECT_EQ(date.day, c.day) << c.mjd;
    EXPECT_EQ(date.weekday, c.weekday) << c.mjd;
    EXPECT_EQ(MjdOfDate(c.year, c.month, c.day), c.mjd) << c.mjd;
  }
  // Dates outside the range stop at its nearer end, while an invalid month gives 0. A result of 0
  // can therefore also mean 17 November 1858.
  EXPECT_EQ(MjdOfDate(1800, 1, 1), 0);
  EXPECT_EQ(MjdOfDate(2100, 1, 1), 0xFFFF);
  EXPECT_EQ(MjdOfDate(2024, 13, 1), 0);
}

TEST(DirEntryTest, FieldsSitWhereTheReceiverPutsThem) {
  DirEntry entry;
  entry.mjd = 60369;
  entry.hour = 13;
  entry.minute = 14;
  entry.second = 15;
  entry.type = kEntryFile;
  entry.size = 0x0000000123456789ull;
  // The hex escape ends at the R because R is no hex digit. A name starting with A to F would be
  // drawn into the escape and change the first byte.
  entry.name = "\x05Recording.rec";
  entry.attribute = 0x01000000;
  const EntryBytes bytes = EncodeEntry(entry);
  EXPECT_EQ(Load16(bytes.data()), 60369);
  EXPECT_EQ(bytes[2], 13);
  EXPECT_EQ(bytes[5], kEntryFile);
  // The 64-bit size starts at offset 6 with its high half, so 0x123456789 reads as 0x1 there and
  // 0x23456789 at offset 10.
  EXPECT_EQ(Load32(bytes.data() + 6), 0x1u);
  EXPECT_EQ(Load32(bytes.data() + 10), 0x23456789u);
  EXPECT_EQ(bytes[14], 0x05);
  EXPECT_EQ(Load32(bytes.data() + 110), 0x01000000u);
  const DirEntry back = DecodeEntry(bytes.data());
  EXPECT_EQ(back.name, entry.name);
  EXPECT_EQ(back.size, entry.size);

  entry.name = std::string(200, 'n');  // no NUL within the field: cut at 94
  EXPECT_EQ(DecodeEntry(EncodeEntry(entry).data()).name.size(), kEntryNameMax);
}
