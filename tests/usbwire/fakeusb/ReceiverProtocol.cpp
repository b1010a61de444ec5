/*
 * Turns one request at a time into the replies it earns, with the state left by earlier requests
 * deciding what is acceptable. Handle deals with a cancel first and then picks a handler by state;
 * listings and downloads move on one packet for each SUCCESS the PC sends, uploads for each packet
 * it delivers. The path, offset and size set when a transfer starts carry it from packet to
 * packet, and pendingEntries_ does the same for a listing. Delays and damage are only marked on
 * the returned replies, so nothing here waits or encodes.
 */
#include "ReceiverProtocol.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace fakeusb {
namespace {

constexpr size_t kEntriesPerPacket = 574;
// File bytes alone: with the 8-byte offset in front, a full file-data payload is 65526 bytes.
constexpr size_t kMaxDataBytes = 65518;
constexpr size_t kMaxPathChars = 94;
constexpr size_t kEntrySize = 114;
constexpr double kSlowReadySeconds = 3.0;
constexpr double kSlowDataSeconds = 15.0;
constexpr double kLateReplySeconds = 12.0;

namespace error {
constexpr uint32_t kCheck = 1, kUnknown = 2, kInvalid = 3, kBlockSize = 5, kRunning = 6,
                   kMemoryFull = 7;
}

// A path that runs to its NUL, all of it inside the payload.
std::optional<std::string> PathAt(const std::vector<uint8_t>& payload, size_t from) {
  // Clamping keeps the iterator inside the payload; a start past the end then finds no NUL and
  // yields nothing, as an empty path does.
  const auto begin = payload.begin() + static_cast<long>(std::min(from, payload.size()));
  const auto nul = std::find(begin, payload.end(), 0);
  if (nul == payload.end() || nul == begin) return std::nullopt;
  return std::string(begin, nul);
}

// A path preceded by its u16 length (path + NUL); next is set past the NUL.
std::optional<std::string> CountedPathAt(const std::vector<uint8_t>& payload, size_t from,
                                         size_t& next) {
  if (payload.size() < from + 2) return std::nullopt;
  const size_t length = ReadU16(payload.data() + from);
  const auto path = PathAt(payload, from + 2);
  // The length counts the NUL, so "\A" is sent with length 3, and from 0 next becomes 5. A NUL in
  // the middle of the path makes the two disagree and is refused.
  if (!path || path->size() + 1 != length) return std::nullopt;
  next = from + 2 + length;
  return path;
}

}  // namespace

// Re-arms every one-time behaviour, even when the same quirk is chosen again; a running transfer
// or listing and the turbo setting are left alone.
void ReceiverProtocol::SetQuirk(Quirk quirk) {
  quirk_ = quirk;
  listingAsked_ = false;
  firstListingReply_ = true;
  firstDataPacket_ = true;
  firstCancel_ = true;
  firstDiskSize_ = true;
}

// The chosen quirk and its used-up one-time flags survive a restart.
void ReceiverProtocol::Restart() {
  disk_.EndTransfer();
  state_ = State::kIdle;
  turbo_ = false;
  pendingEntries_.clear();
}

bool ReceiverProtocol::TakeListingAsked() {
  return std::exchange(listingAsked_, false);
}

std::vector<Outgoing> ReceiverProtocol::Success() {
  return {Outgoing{Packet{command::kSuccess, {}}}};
}

std::vector<Outgoing> ReceiverProtocol::Fail(uint32_t code) {
  Packet fail{command::kFail, {}};
  AppendU32(fail.payload, code);
  return {Outgoing{fail}};
}

// The state is not touched, so a running transfer or listing stays where it was and the packet can
// be sent again.
std::vector<Outgoing> ReceiverProtocol::RefuseBadCheck() {
  return Fail(error::kCheck);
}

std::vector<Outgoing> ReceiverProtocol::Handle(const Packet& request) {
  if (request.command == command::kCancel) {
    // Ends whatever runs; a cut upload keeps what arrived, as on a real disk.
    state_ = State::kIdle;
    pendingEntries_.clear();
    disk_.EndTransfer();
    // The cancel has already taken effect here; only its answer is withheld. The flag is used up
    // only under this quirk, because && stops before the exchange otherwise.
    if (quirk_ == Quirk::kFirstCancelFails && std::exchange(firstCancel_, false)) return {};
    return Success();
  }
  switch (state_) {
    case State::kIdle:
      return HandleIdle(request);
    case State::kUploadStart:
    case State::kUploadData:
      return HandleUpload(request);
    case State::kListing:
      if (request.command == command::kSuccess) return NextListingPacket();
      // A new request abandons the listing.
      pendingEntries_.clear();
      state_ = State::kIdle;
      return HandleIdle(request);
    // The three download states, in which the PC should send nothing but SUCCESS.
    default:
      return HandleAcknowledged(request);
  }
}

std::vector<Outgoing> ReceiverProtocol::HandleIdle(const Packet& request) {
  switch (request.command) {
    case command::kSuccess:
      return {};  // the acknowledgement after an end of listing
    case command::kReady:
      return {Outgoing{Packet{command::kSuccess, {}},
                       quirk_ == Quirk::kSlowReady ? kSlowReadySeconds : 0}};
    case command::kReset:
      return Success();
    case command::kTurbo:
      if (request.payload.size() != 4) return Fail(error::kInvalid);
      if (quirk_ == Quirk::kNoTurbo) return Fail(error::kInvalid);
      turbo_ = ReadU32(request.payload.data()) != 0;
      return Success();
    case command::kDiskSize: {
      Packet reply{command::kDiskSizeReply, {}};
      AppendU32(reply.payload, static_cast<uint32_t>(disk_.CapacityKiB()));
      AppendU32(reply.payload, static_cast<uint32_t>(disk_.FreeKiB()));
      const bool late = quirk_ == Quirk::kLateReply && std::exchange(firstDiskSize_, false);
      return {Outgoing{reply, late ? kLateReplySeconds : 0}};
    }
    case command::kList:
      return Listing(request);
    case command::kDelete: {
      const auto path = PathAt(request.payload, 0);
      if (!path) return Fail(error::kInvalid);
      return disk_.Remove(*path) ? Success() : Fail(error::kRunning);
    }
    case command::kRename:
      return Rename(request);
    case command::kMakeFolder:
      return MakeFolder(request);
    case command::kTransfer:
      return Transfer(request);
    case command::kFileStart:
    case command::kFileData:
    case command::kFileEnd:
      Violate("a " + HexCode(request.command) + " packet sent outside a transfer");
      return Fail(error::kInvalid);
    default:
      return Fail(error::kUnknown);
  }
}

std::vector<Outgoing> ReceiverProtocol::Listing(const Packet& request) {
  const auto path = PathAt(request.payload, 0);
  const auto entries = path ? disk_.List(*path) : std::nullopt;
  // Set before the result is checked, so a listing that is refused counts as asked for too.
  listingAsked_ = true;
  if (!entries) return Fail(error::kRunning);
  pendingEntries_ = *entries;
  state_ = State::kListing;
  // An empty folder gets the end of listing at once and the state is idle again. Both branches of
  // NextListingPacket return exactly one reply, which front() below relies on.
  std::vector<Outgoing> reply = NextListingPacket();
  if (quirk_ == Quirk::kBadCheckOnce && firstListingReply_) reply.front().spoilCheck = true;
  firstListingReply_ = false;
  return reply;
}

std::vector<Outgoing> ReceiverProtocol::NextListingPacket() {
  if (pendingEntries_.empty()) {
    state_ = State::kIdle;
    return {Outgoing{Packet{command::kListEnd, {}}}};
  }
  Packet packet{command::kEntries, {}};
  // 1200 entries go out as 574, 574 and 52; the call after that finds none left and sends the end
  // of listing.
  const size_t count = std::min(kEntriesPerPacket, pendingEntries_.size());
  for (size_t i = 0; i < count; ++i) {
    packet.payload.insert(packet.payload.end(), pendingEntries_[i].begin(),
                          pendingEntries_[i].end());
  }
  pendingEntries_.erase(pendingEntries_.begin(),
                        pendingEntries_.begin() + static_cast<long>(count));
  return {Outgoing{packet}};
}

std::vector<Outgoing> ReceiverProtocol::Rename(const Packet& request) {
  size_t next = 0;
  const auto from = CountedPathAt(request.payload, 0, next);
  // next is copied as the start before the call overwrites it as the result, so the second path
  // begins right behind the first.
  const auto to = from ? CountedPathAt(request.payload, next, next) : std::nullopt;
  // Bytes left over after the second path make the request malformed as well.
  if (!from || !to || next != request.payload.size()) {
    Violate("a rename whose lengths do not fit its paths");
    return Fail(error::kInvalid);
  }
  if (quirk_ == Quirk::kRenameRefused) return Fail(error::kRunning);
  return disk_.Rename(*from, *to) ? Success() : Fail(error::kRunning);
}

std::vector<Outgoing> ReceiverProtocol::MakeFolder(const Packet& request) {
  size_t next = 0;
  const auto path = CountedPathAt(request.payload, 0, next);
  if (!path || next != request.payload.size()) {
    Violate("a make-folder request whose length does not fit its path");
    return Fail(error::kInvalid);
  }
  return disk_.MakeFolder(*path) ? Success() : Fail(error::kRunning);
}

std::vector<Outgoing> ReceiverProtocol::Transfer(const Packet& request) {
  size_t next = 0;
  const auto& p = request.payload;
  const auto path = p.empty() ? std::nullopt : CountedPathAt(p, 1, next);
  // The payload is a direction byte (0 upload, 1 download), a counted path and an optional 8-byte
  // start offset. An empty payload has no path, so the first test keeps p[0] from being read.
  if (!path || (next != p.size() && next + 8 != p.size()) || p[0] > 1) {
    Violate("a malformed file transfer request");
    return Fail(error::kInvalid);
  }
  if (path->size() > kMaxPathChars) {
    Violate("a transfer path longer than 94 characters: " + *path);
    return Fail(error::kInvalid);
  }
  path_ = *path;
  // With the path "\A" next is 6: a payload of 6 bytes starts at 0, one of 14 bytes carries the
  // offset in its last 8.
  offset_ = next + 8 == p.size() ? ReadU64(p.data() + next) : 0;
  if (p[0] == 0) {
    if (!disk_.CreateForWrite(path_)) return Fail(error::kRunning);
    state_ = State::kUploadStart;
    return Success();
  }
  if (!disk_.IsFile(path_)) return Fail(error::kRunning);
  // The size is fixed here for the whole download and decides when the file end is sent.
  size_ = disk_.SizeOf(path_);
  state_ = State::kDownloadStart;
  return {Outgoing{Packet{command::kFileStart, disk_.EntryOf(path_)}}};
}

std::vector<Outgoing> ReceiverProtocol::HandleUpload(const Packet& request) {
  if (state_ == State::kUploadStart && request.command == command::kFileStart) {
    // A wrong size leaves the state as it is, so a correct file start may still follow.
    if (request.payload.size() != kEntrySize) return Fail(error::kInvalid);
    state_ = State::kUploadData;
    return Success();
  }
  if (state_ == State::kUploadData && request.command == command::kFileData)
    return UploadData(request);
  if (state_ == State::kUploadData && request.command == command::kFileEnd) {
    disk_.EndTransfer();
    state_ = State::kIdle;
    return Success();
  }
  Violate("request " + HexCode(request.command) + " sent while an upload is open");
  state_ = State::kIdle;
  return HandleIdle(request);
}

std::vector<Outgoing> ReceiverProtocol::UploadData(const Packet& request) {
  const auto& p = request.payload;
  // The lower bound has to come first: the subtraction is unsigned and would wrap for fewer than 8
  // bytes.
  if (p.size() < 8 || p.size() - 8 > kMaxDataBytes) {
    Violate("a file-data packet of " + std::to_string(p.size()) + " payload bytes");
    return Fail(error::kBlockSize);
  }
  const uint64_t offset = ReadU64(p.data());
  // A wrong offset is noted but still obeyed, and the expectation moves with it, so one jump gives
  // one violation: 100 bytes at 70000 make 70100 the next expected offset.
  if (offset != offset_) {
    Violate("file data at offset " + std::to_string(offset) + ", expected " +
            std::to_string(offset_));
  }
  if (!disk_.WriteAt(path_, offset, p.data() + 8, p.size() - 8)) return Fail(error::kMemoryFull);
  offset_ = offset + (p.size() - 8);
  // The data is on the disk by now, so the quirks below spoil only the answer. A PC that repeats
  // the packet afterwards sends an offset already passed, which is noted as a violation.
  const bool first = std::exchange(firstDataPacket_, false);
  if (first && quirk_ == Quirk::kNoReplyOnce) return {};
  if (first && quirk_ == Quirk::kWrongCommandOnce) {
    Packet wrong{command::kDiskSizeReply, {}};
    AppendU32(wrong.payload, 1000);
    AppendU32(wrong.payload, 500);
    return {Outgoing{wrong}};
  }
  Outgoing reply{Packet{command::kSuccess, {}}};
  reply.delaySeconds = first && quirk_ == Quirk::kSlowDataReply ? kSlowDataSeconds : 0;
  reply.spoilLength = first && quirk_ == Quirk::kBadLengthOnce;
  return {reply};
}

std::vector<Outgoing> ReceiverProtocol::HandleAcknowledged(const Packet& request) {
  if (request.command != command::kSuccess) {
    Violate("request " + HexCode(request.command) + " sent while a download is open");
    state_ = State::kIdle;
    return HandleIdle(request);
  }
  // This SUCCESS acknowledges the file end and gets no reply.
  if (state_ == State::kDownloadEnd) {
    disk_.EndTransfer();
    state_ = State::kIdle;
    return {};
  }
  return NextDownloadPacket();
}

std::vector<Outgoing> ReceiverProtocol::NextDownloadPacket() {
  // Also covers an empty file and a start offset at or past the end: the file end follows the file
  // start with no data between.
  if (offset_ >= size_) {
    state_ = State::kDownloadEnd;
    return {Outgoing{Packet{command::kFileEnd, {}}}};
  }
  state_ = State::kDownloadData;
  // The minimum is taken in 64 bits before narrowing to size_t. A file of 100000 bytes goes out as
  // 65518 and 34482, then the file end.
  const size_t count = static_cast<size_t>(std::min<uint64_t>(kMaxDataBytes, size_ - offset_));
  Packet packet{command::kFileData, {}};
  AppendU64(packet.payload, offset_);
  std::vector<uint8_t> data;
  if (!disk_.ReadAt(path_, offset_, count, data)) {
    state_ = State::kIdle;
    return Fail(error::kRunning);
  }
  packet.payload.insert(packet.payload.end(), data.begin(), data.end());
  // Moves on as soon as the packet is built; the next SUCCESS asks for what follows.
  offset_ += count;
  return {Outgoing{packet}};
}

}  // namespace fakeusb
