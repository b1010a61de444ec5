/*
 * Cuts one input into a list of packets and runs it through four readers in turn: the bare parser,
 * the list and download routines over a scripted link, the engine over a scripted transport, and
 * the simulated receiver. Each reader works on its own copy, so what one consumes does not shorten
 * the input of the next. The readers' answers are dropped, because the run looks for crashes and
 * bad memory reads, not for right results.
 */
#include "PacketFuzzing.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include "ByteOrder.h"
#include "Crc16.h"
#include "Engine.h"
#include "FileTransfer.h"
#include "Packet.h"
#include "SimReceiver.h"

using namespace stowmaster::usb;

namespace {

// The input as packets: [flags u8][length u16][bytes]. Flag 2 sets the Length field to the chunk's
// size and flag 1 makes the check value right, so that the input gets past the first checks.
std::deque<std::vector<uint8_t>> SplitChunks(const uint8_t* data, size_t size) {
  std::deque<std::vector<uint8_t>> chunks;
  size_t at = 0;
  // Fewer than 3 bytes left cannot hold a chunk's prefix and are ignored. The cap of 64 bounds the
  // work of one input.
  while (at + 3 <= size && chunks.size() < 64) {
    const uint8_t flags = data[at];
    // Clipped to what is left, so that the copy stays inside the input: with 10 bytes left and a
    // length of 500, the chunk gets 7 bytes.
    const size_t length = std::min<size_t>(Load16(data + at + 1), size - at - 3);
    std::vector<uint8_t> chunk(data + at + 3, data + at + 3 + length);
    at += 3 + length;
    if (chunk.size() >= kHeaderSize) {
      // The Length field comes first, because the check value below is taken over as many bytes as
      // it declares.
      if (flags & 2) Store16(chunk.data(), static_cast<uint16_t>(chunk.size()));
      const size_t declared = Load16(chunk.data());
      // Without flag 2 the declared length is the input's own, so it is checked against the chunk
      // before the sum runs over it. The sum starts at byte 4, past the length and the check value
      // itself.
      if ((flags & 1) && declared >= kHeaderSize && declared <= chunk.size())
        Store16(chunk.data() + 2, Crc16(chunk.data() + 4, declared - 4));
    }
    chunks.push_back(std::move(chunk));
  }
  return chunks;
}

class ScriptedLink final : public PacketLink {
 public:
  explicit ScriptedLink(std::deque<std::vector<uint8_t>> chunks) : chunks_(std::move(chunks)) {}
  using PacketLink::Send;
  bool Send(uint32_t, const uint8_t*, size_t, int) override { return true; }
  // False means either that the script has run out or that the chunk did not parse. The bytes move
  // into the caller's buffer before the parse, since that buffer is what gets parsed.
  bool Receive(std::vector<uint8_t>& buffer, PacketView& packet, int) override {
    if (chunks_.empty()) return false;
    buffer = std::move(chunks_.front());  // exactly the bytes received, nothing beyond
    chunks_.pop_front();
    return ParsePacket(buffer.data(), buffer.size(), packet) == PacketFault::kNone;
  }
  bool Gone() const override { return false; }

 private:
  std::deque<std::vector<uint8_t>> chunks_;
};

class ScriptedTransport final : public Transport {
 public:
  explicit ScriptedTransport(std::deque<std::vector<uint8_t>> chunks)
      : chunks_(std::move(chunks)) {}
  bool StartHotplug(DeviceListener&) override { return false; }
  void StopHotplug() override {}
  OpenResult Open(const std::string&, std::string& name) override {
    name = "scripted";
    return OpenResult::kOpened;
  }
  void Close() override {}
  DeviceIdentity Identity() const override { return {}; }
  bool Write(const uint8_t*, size_t, int, bool& gone) override {
    gone = false;
    return true;
  }
  // A chunk longer than the capacity is cut and its rest is lost. Once the script is empty every
  // read is a timeout.
  ReadStatus Read(uint8_t* buffer, size_t capacity, int, size_t& received) override {
    received = 0;
    if (chunks_.empty()) return ReadStatus::kTimeout;
    std::vector<uint8_t> chunk = std::move(chunks_.front());
    chunks_.pop_front();
    UnswapPairs(chunk.data(), chunk.size());  // arrives in wire order
    received = std::min(capacity, chunk.size());
    std::copy_n(chunk.begin(), received, buffer);
    return ReadStatus::kOk;
  }

 private:
  std::deque<std::vector<uint8_t>> chunks_;
};

}  // namespace

void FuzzPacketReading(const uint8_t* data, size_t size, const std::string& scratchFolder) {
  const auto chunks = SplitChunks(data, size);
  LinkTimings timings;
  timings.cancelGapMs = 0;

  for (const auto& chunk : chunks) {
    PacketView view;
    if (ParsePacket(chunk.data(), chunk.size(), view) == PacketFault::kNone &&
        view.payloadLength > 0) {
      // The volatile read cannot be optimised away, so a sanitizer sees a payload that reaches
      // past the chunk.
      volatile uint8_t last = view.payload[view.payloadLength - 1];  // must be inside the chunk
      (void)last;
    }
  }

  {
    ScriptedLink link(chunks);
    std::vector<DirEntry> entries;
    ListFolder(link, timings, "\\", entries);
  }
  {
    ScriptedLink link(chunks);
    TransferControl control;
    RunDownload(link, timings, scratchFolder + "/fuzz-download.bin", "\\x", control);
  }
  {
    EngineTimings engineTimings;
    engineTimings.link = timings;
    engineTimings.sessionCancels = 0;
    engineTimings.sessionReady = false;
    Engine engine(std::make_unique<ScriptedTransport>(chunks), engineTimings);
    if (engine.StartPnpNotice(nullptr)) {
      // The length 2 counts the backslash and its terminating zero.
      engine.CommandSend(kListRequest, reinterpret_cast<const uint8_t*>("\\"), 2);
      uint8_t small[16];
      std::vector<uint8_t> large(0xFFFF);
      // One read per chunk, by turns into 16 and 65535 bytes, so that packets meet both a short
      // buffer and an ample one.
      for (size_t i = 0; i < chunks.size(); ++i) {
        if (i % 2 == 0) {
          engine.Read(small, sizeof small);
        } else {
          engine.Read(large.data(), large.size());
        }
      }
    }
  }
  {
    stowmaster::sim::SimReceiver receiver{stowmaster::sim::SimDisk(scratchFolder + "/disk")};
    std::vector<uint8_t> reply;
    // Copied, because the swap works in place and chunks is const.
    for (auto chunk : chunks) {
      UnswapPairs(chunk.data(), chunk.size());
      receiver.HandleTransfer(chunk.data(), chunk.size());
      while (receiver.TakeReply(reply)) {
      }
    }
  }
}
