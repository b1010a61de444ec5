// The transfers' own rules, over a link that answers from a script: an empty file travels as file
// start and file end alone, and a download whose bytes differ from the size its file start
// announced is a failure that leaves the good local file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <fstream>

#include "FakeWire.h"
#include "FileTransfer.h"
#include "ScratchFolder.h"

using namespace stowmaster::usb;
namespace fs = std::filesystem;

namespace {

// A link without a receiver: it records the commands sent and plays back queued packets in order.
// What is sent has no influence on the answers, so a test must queue them in the order the
// transfer will read them.
class ScriptLink final : public PacketLink {
 public:
  using PacketLink::Send;
  bool Send(uint32_t command, const uint8_t*, size_t, int) override {
    sent.push_back(command);
    return true;
  }
  bool Receive(std::vector<uint8_t>& buffer, PacketView& packet, int) override {
    // An exhausted script looks like a receive that failed, so a transfer that expects more
    // answers than were queued ends instead of waiting.
    if (replies.empty()) return false;
    // The packet view points into the caller's buffer, so the reply is moved there before it is
    // parsed.
    buffer = std::move(replies.front());
    replies.pop_front();
    // WirePacket builds packets with the two bytes of each pair exchanged, as they travel on the
    // wire, and ParsePacket wants them in plain order. An odd last byte stays where it is.
    for (size_t i = 0; i + 1 < buffer.size(); i += 2) std::swap(buffer[i], buffer[i + 1]);
    return ParsePacket(buffer.data(), buffer.size(), packet) == PacketFault::kNone;
  }
  bool Gone() const override { return false; }

  void Queue(uint32_t command, const std::vector<uint8_t>& payload = {}) {
    replies.push_back(WirePacket(command, payload));
  }
  std::deque<std::vector<uint8_t>> replies;
  std::vector<uint32_t> sent;
};

// Builds the 114-byte entry of a file start: the type at byte 5, the size in bytes 6 to 13 and the
// name from byte 14, closed by the zeros already there.
std::vector<uint8_t> FileStartEntry(uint64_t size) {
  std::vector<uint8_t> entry(114, 0);
  entry[5] = 2;
  // The size is written high byte first. For 300, entry[12] becomes 1 and entry[13] becomes 44.
  for (int i = 0; i < 8; ++i) entry[6 + i] = static_cast<uint8_t>(size >> (56 - 8 * i));
  std::copy_n("x.bin", 5, entry.begin() + 14);
  return entry;
}

// File data is an 8-byte offset, high byte first, followed by the file's bytes.
std::vector<uint8_t> DataPacket(uint64_t offset, size_t length) {
  std::vector<uint8_t> payload(8 + length, 'n');
  for (int i = 0; i < 8; ++i) payload[i] = static_cast<uint8_t>(offset >> (56 - 8 * i));
  return payload;
}

}  // namespace

TEST(TransferEdgeTest, AnEmptyFileGoesUpAsFileStartAndFileEndAlone) {
  ScratchFolder local;
  const fs::path source = local.Write("empty.bin", "");
  ScriptLink link;
  for (int i = 0; i < 3; ++i) link.Queue(kSuccess);  // transfer request, file start, file end
  TransferControl control;
  ASSERT_TRUE(RunUpload(link, LinkTimings{}, "\\empty.bin", source.string(), control));
  EXPECT_EQ(std::count(link.sent.begin(), link.sent.end(), uint32_t{kFileData}), 0);
  const auto start = std::find(link.sent.begin(), link.sent.end(), uint32_t{kFileStart});
  ASSERT_NE(start, link.sent.end());
  // Nothing may come between file start and file end, not even a data packet of length zero.
  EXPECT_EQ(*(start + 1), uint32_t{kFileEnd});
  // Progress must reach 100 although there were no bytes to count.
  EXPECT_EQ(control.percent.load(), 100);
}

// The library writes into the file it is handed and makes none of its own beside it: the
// program hands it a temporary file, which takes its target's place only after a download that
// succeeded.
TEST(TransferEdgeTest, ADownloadOfOtherThanTheAnnouncedSizeFails) {
  struct Case {
    const char* what;
    uint64_t announced;
    size_t sent;
    bool succeeds;
  };
  const std::array<Case, 4> cases{{
      {"short", 100, 50, false},
      {"nothing of a non-empty file", 100, 0, false},
      {"longer", 10, 50, false},
      {"empty and announced so", 0, 0, true},
  }};
  for (const Case& c : cases) {
    ScratchFolder local;
    local.Write("x.bin", "what was there before");
    ScriptLink link;
    link.Queue(kFileStart, FileStartEntry(c.announced));
    if (c.sent > 0) link.Queue(kFileData, DataPacket(0, c.sent));
    link.Queue(kFileEnd);
    TransferControl control;
    EXPECT_EQ(
        RunDownload(link, LinkTimings{}, (local.Path() / "x.bin").string(), "\\x.bin", control),
        c.succeeds)
        << c.what;
    if (c.succeeds) {
      EXPECT_EQ(local.Read("x.bin"), "") << c.what;
    }
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(local.Path())) ++files;
    EXPECT_EQ(files, 1u) << c.what << ": no file but the handed one";
  }
}

TEST(TransferEdgeTest, TheEndOfAListingIsAcknowledged) {
  ScriptLink link;
  link.Queue(kListEntries, std::vector<uint8_t>(114, 0));
  link.Queue(kListEnd);
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListFolder(link, LinkTimings{}, "\\", entries));
  // The first kSuccess answers the entries packet and the second answers the end of the listing.
  EXPECT_EQ(link.sent, (std::vector<uint32_t>{kListRequest, kSuccess, kSuccess}));
}
