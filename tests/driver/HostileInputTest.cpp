// Packets that lie about themselves: no crash and no read past what was received (run under ASan).
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "ByteOrder.h"
#include "Crc16.h"
#include "Packet.h"
#include "ScratchFolder.h"
#include "fuzz/PacketFuzzing.h"

using namespace stowmaster::usb;

TEST(HostileInputTest, ParsePacketRefusesWhatDoesNotAddUp) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    PacketFault fault;
  };
  const std::array<Case, 6> cases{{
      {"nothing", {}, PacketFault::kEmpty},
      {"shorter than a header", {0x00, 0x08, 0xc1}, PacketFault::kLength},
      {"length beyond the bytes",
       {0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02},
       PacketFault::kLength},
      {"length below a header",
       {0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02},
       PacketFault::kLength},
      {"bad check", {0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}, PacketFault::kCheck},
      {"good", {0x00, 0x08, 0xc1, 0x81, 0x00, 0x00, 0x00, 0x02}, PacketFault::kNone},
  }};
  for (const auto& [what, bytes, fault] : cases) {
    // A copy of exactly the received size, so ASan sees any read beyond it.
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    PacketView view;
    EXPECT_EQ(ParsePacket(bytes.empty() ? nullptr : exact.get(), bytes.size(), view), fault)
        << what;
  }
}

// Chunk framing of the fuzz input: [flags][length u16][bytes]; flags 3 = correct Length and check.
static void AddChunk(std::vector<uint8_t>& input, uint8_t flags, std::vector<uint8_t> bytes) {
  input.push_back(flags);
  input.push_back(static_cast<uint8_t>(bytes.size() >> 8));
  input.push_back(static_cast<uint8_t>(bytes.size()));
  input.insert(input.end(), bytes.begin(), bytes.end());
}

static std::vector<uint8_t> Header(uint32_t command, std::vector<uint8_t> payload) {
  std::vector<uint8_t> bytes(8);
  Store32(bytes.data() + 4, command);
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

TEST(HostileInputTest, CraftedDownloadsAndListingsAreRefusedSafely) {
  ScratchFolder scratch;
  std::filesystem::create_directory(scratch.Path() / "disk");
  std::vector<std::vector<uint8_t>> inputs;
  {
    std::vector<uint8_t> in;  // file start cut short, then data beyond the announced size
    AddChunk(in, 3, Header(kFileStart, std::vector<uint8_t>(50, 0xFF)));
    AddChunk(in, 3, Header(kFileData, {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}));
    inputs.push_back(in);
  }
  {
    std::vector<uint8_t> entry(114, 0);
    Store64(entry.data() + 6, 4);  // a 4-byte file
    std::vector<uint8_t> in;
    AddChunk(in, 3, Header(kFileStart, entry));
    AddChunk(in, 3, Header(kFileData, {0, 0, 0, 0, 0, 0, 0, 9, 1}));  // offset out of order
    AddChunk(in, 3, Header(kFileData, {0, 0, 0}));                    // no room for the offset
    AddChunk(in, 3, Header(kFileData, {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5}));  // too much
    AddChunk(in, 3, Header(kFileEnd, {}));
    inputs.push_back(in);
  }
  {
    std::vector<uint8_t> in;  // entries cut short, odd length, zero-length packets
    AddChunk(in, 3, Header(kListEntries, std::vector<uint8_t>(114 + 57, 'e')));
    AddChunk(in, 0, {});
    AddChunk(in, 2, {0x00, 0x09, 0, 0, 0, 0, 0x10, 0x03, 'x'});
    AddChunk(in, 1, {0xFF, 0xFF, 0, 0, 0, 0, 0x10, 0x03});
    AddChunk(in, 3, Header(kListEnd, {}));
    inputs.push_back(in);
  }
  {
    std::vector<uint8_t> in;  // requests the simulator must refuse
    AddChunk(in, 3, Header(kTransferRequest, {0, 0xFF, 0xFF, '\\', 'a'}));
    AddChunk(in, 3, Header(kMakeDirRequest, {0x00, 0x00}));
    AddChunk(in, 3, Header(kMakeDirRequest, {0xFF, 0xFF, '\\', 0}));
    AddChunk(in, 3, Header(kListRequest, {'\\', '.', '.'}));
    AddChunk(in, 3, Header(kTurbo, {1}));
    AddChunk(in, 3, Header(kFileData, {1, 2}));
    inputs.push_back(in);
  }
  const auto handed = scratch.Path() / "fuzz-download.bin";
  for (const auto& input : inputs) {
    FuzzPacketReading(input.data(), input.size(), scratch.Path());
    // The download writes into the file it is handed: nothing of a refused one gets in.
    EXPECT_TRUE(!std::filesystem::exists(handed) || std::filesystem::file_size(handed) == 0);
  }
}

TEST(HostileInputTest, RandomPacketsNeverCrash) {
  ScratchFolder scratch;
  std::filesystem::create_directory(scratch.Path() / "disk");
  std::mt19937 random(20240229);
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> input(random() % 400);
    for (auto& b : input) b = static_cast<uint8_t>(random());
    // Keep the chunk lengths plausible so that most inputs hold several packets.
    for (size_t at = 0; at + 3 <= input.size();) {
      const size_t length = random() % 140;
      input[at] = static_cast<uint8_t>(random() % 4);
      input[at + 1] = static_cast<uint8_t>(length >> 8);
      input[at + 2] = static_cast<uint8_t>(length);
      at += 3 + length;
    }
    FuzzPacketReading(input.data(), input.size(), scratch.Path());
  }
  SUCCEED();
}
