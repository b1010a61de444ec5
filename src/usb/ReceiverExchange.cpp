// The packet exchange with the receiver: requests, replies and their result codes.
#include <algorithm>

#include "usb/ReceiverPaths.h"
#include "usb/TopfieldReceiver.h"

namespace {

constexpr std::size_t kReplyBufferSize = 69631;
constexpr uint32_t kListingReadMax = 65535;
constexpr uint32_t kShortReadMax = 16;
// A receiver that never ends its listing must not fill the memory; no real folder comes near.
constexpr std::size_t kListingEntryLimit = 1u << 19;

using Lock = std::lock_guard<std::recursive_mutex>;

using stowmaster::protocol::PathPayload;

// Cuts a payload into entries of kEntrySize bytes. If 10 bytes remain after the whole entries,
// they start one more entry and the rest of it is filled. An empty payload adds nothing and never
// reaches payload[length - 1].
void AppendEntries(TListing& listing, const uint8_t* payload, uint32_t length) {
  for (uint32_t at = 0; at < length; at += kEntrySize) {
    TEntryBytes entry;
    const uint32_t have = std::min<uint32_t>(kEntrySize, length - at);
    std::copy(payload + at, payload + at + have, entry.begin());
    // A last entry cut short is padded with the payload's final byte.
    std::fill(entry.begin() + have, entry.end(), payload[length - 1]);
    listing.Entries.push_back(entry);
  }
}

}  // namespace

uint32_t ReceiverErrorCode(int fault) {
  return fault == ReplyFault::kNone ? 0 : ExchangeCode::kFaultBase + static_cast<uint32_t>(fault);
}

// Checks one packet: 2 bytes length, 2 bytes CRC, 4 bytes command, then the payload. The length
// counts the whole packet, so a length of 16 leaves 8 payload bytes. On success payload points
// into the caller's buffer and is valid only until that is refilled or freed; on failure it is
// null and command is 0.
bool TTopfieldReceiver::ReadReply(const uint8_t* buffer, uint32_t count, uint32_t& command,
                                  int& fault, const uint8_t*& payload,
                                  uint32_t& payloadLength) const {
  command = 0;
  payload = nullptr;
  payloadLength = 0;
  if (buffer == nullptr || count == 0) {
    fault = ReplyFault::kNothingRead;
    return false;
  }
  const uint32_t length = library_->Get16bit(buffer);
  // Bytes read beyond the stated length are ignored. A length under 8 must stop here, as the
  // unsigned subtractions below would wrap.
  if (length > count || length < 8) {
    fault = ReplyFault::kLength;
    return false;
  }
  // The CRC covers what follows its own field: the command and the payload.
  if (library_->GetCrc16(buffer + 4, length - 4) != library_->Get16bit(buffer + 2)) {
    fault = ReplyFault::kCheck;
    return false;
  }
  command = library_->Get32bit(buffer + 4);
  payload = buffer + 8;
  payloadLength = length - 8;
  fault = ReplyFault::kNone;
  return true;
}

// One request brings many packets, so the lock is held until the listing ends. After a failure
// past the send, listing is set but holds only the entries received so far; the return value tells
// whether it is complete.
bool TTopfieldReceiver::RequestListing(const std::string& folder, const std::string& pattern,
                                       uint32_t excludeAttr, std::shared_ptr<TListing>& listing,
                                       uint32_t& code) {
  listing.reset();
  code = ExchangeCode::kNotConnected;
  if (!connected_) return false;
  Lock lock(exchangeLock_);
  const std::vector<uint8_t> request = PathPayload(folder);
  if (!library_->UsbCommandSend(UsbCommand::kListRequest, request.data(),
                                static_cast<uint32_t>(request.size()))) {
    code = connected_ ? ExchangeCode::kNotSent : ExchangeCode::kNotConnected;
    return false;
  }
  listing = std::make_shared<TListing>();
  listing->Info = TFileSearchInfo{pattern, FolderPattern(pattern), excludeAttr};

  std::vector<uint8_t> buffer(kReplyBufferSize);
  int fault = ReplyFault::kNone;
  bool ended = false;
  for (;;) {
    std::fill(buffer.begin(), buffer.end(), 0);
    const uint32_t count = library_->UsbRead(buffer.data(), kListingReadMax);
    uint32_t command = 0;
    const uint8_t* payload = nullptr;
    uint32_t length = 0;
    if (!ReadReply(buffer.data(), count, command, fault, payload, length)) break;
    if (command == UsbCommand::kListEntries) {
      AppendEntries(*listing, payload, length);
      // Tested after a packet is added, so the list can pass the limit by one packet's entries
      // before the exchange is given up.
      if (listing->Entries.size() > kListingEntryLimit) {
        fault = ReplyFault::kCommand;
        break;
      }
      // If this send fails, fault is still kNone from the good packet, which is how the code below
      // arrives at kNotSent.
      if (!library_->UsbCommandSend(UsbCommand::kReplyOk, nullptr, 0)) break;
    } else if (command == UsbCommand::kListEnd) {
      // Acknowledged like each entries packet: some receivers wait for it before taking the
      // next request.
      library_->UsbCommandSend(UsbCommand::kReplyOk, nullptr, 0);
      ended = true;
      break;
    } else {
      fault = ReplyFault::kCommand;
      break;
    }
  }
  if (ended)
    code = ExchangeCode::kSuccess;
  else if (!connected_)
    code = ExchangeCode::kNotConnected;
  else if (fault != ReplyFault::kNone)
    code = ReceiverErrorCode(fault);
  else
    code = ExchangeCode::kNotSent;
  return ended;
}

// A request answered by a short reply: success is ReplyOk.
bool TTopfieldReceiver::SendAndReadShort(uint32_t command, const std::vector<uint8_t>& payload,
                                         uint32_t& code) {
  code = ExchangeCode::kNotConnected;
  // Cleared first, so that a request that was never sent does not count as one whose answer was
  // lost.
  answerLost_ = false;
  if (!connected_) return false;
  Lock lock(exchangeLock_);
  if (!library_->UsbCommandSend(command, payload.data(), static_cast<uint32_t>(payload.size()))) {
    code = connected_ ? ExchangeCode::kNotSent : ExchangeCode::kNotConnected;
    return false;
  }
  std::vector<uint8_t> buffer(kReplyBufferSize, 0);
  const uint32_t count = library_->UsbRead(buffer.data(), kShortReadMax);
  uint32_t reply = 0;
  int fault = ReplyFault::kNone;
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  if (ReadReply(buffer.data(), count, reply, fault, data, length)) {
    if (reply == UsbCommand::kReplyOk) {
      code = ExchangeCode::kSuccess;
      return true;
    }
    fault = ReplyFault::kCommand;
  }
  // True when the request went out but no valid packet came back, so the receiver may or may not
  // have acted on it. ReadReply never gives kCommand; here it means that a valid answer other than
  // kReplyOk arrived.
  answerLost_ = fault != ReplyFault::kCommand;
  code = connected_ ? ReceiverErrorCode(fault) : ExchangeCode::kNotConnected;
  return false;
}

// The path follows a 16-bit length that counts its NUL, whereas RequestDelete sends the path and
// NUL alone.
bool TTopfieldReceiver::RequestMakeDir(const std::string& path, uint32_t& code) {
  if (path.size() > 65535) {
    code = ExchangeCode::kPathTooLong;
    return false;
  }
  std::vector<uint8_t> payload(2);
  library_->Put16bit(payload.data(), static_cast<uint16_t>(path.size() + 1));
  payload.insert(payload.end(), path.begin(), path.end());
  payload.push_back(0);
  return SendAndReadShort(UsbCommand::kMakeDirRequest, payload, code);
}

bool TTopfieldReceiver::RequestDelete(const std::string& path, uint32_t& code) {
  return SendAndReadShort(UsbCommand::kDeleteRequest, PathPayload(path), code);
}

// Reads no reply and ignores the result of the send, so the caller learns nothing of the outcome.
void TTopfieldReceiver::ResetReceiver() {
  if (!connected_) return;
  Lock lock(exchangeLock_);
  const uint8_t zeros[4] = {0, 0, 0, 0};
  library_->UsbCommandSend(UsbCommand::kResetRequest, zeros, sizeof zeros);
}

// Without a receiver the wish is only stored; ConnectRequest passes turboMode_ back in here once a
// receiver is accepted. With one connected, turboMode_ changes only after the receiver has
// confirmed.
void TTopfieldReceiver::SetTurboMode(bool on) {
  if (!connected_) {
    turboMode_ = on;
    return;
  }
  uint32_t code = 0;
  if (SendAndReadShort(UsbCommand::kTurboRequest, {0, 0, 0, static_cast<uint8_t>(on ? 1 : 0)},
                       code))
    turboMode_ = on;
}

// Takes the lock that the retry loops below hold, so the count cannot change in the middle of a
// loop.
void TTopfieldReceiver::SetAttemptRetry(uint8_t count) {
  Lock lock(exchangeLock_);
  attemptRetry_ = count;
}

// attemptRetry_ counts the extra tries: 0 means one call, 2 means up to three. A disconnect ends
// the loop early, and both results stay 0 unless a call succeeds.
bool TTopfieldReceiver::ReadDeviceIds(uint32_t& vendorId, uint32_t& productId) {
  vendorId = 0;
  productId = 0;
  if (!connected_) return false;
  Lock lock(exchangeLock_);
  for (int attempt = 0; attempt <= attemptRetry_ && connected_; ++attempt) {
    uint32_t vendor = 0;
    uint32_t product = 0;
    if (library_->GetDeviceVidPid(vendor, product)) {
      vendorId = vendor;
      productId = product;
      return true;
    }
  }
  return false;
}

// Retries like ReadDeviceIds. ConnectRequest needs both to succeed before it accepts a receiver.
bool TTopfieldReceiver::ReadDeviceVersion(uint16_t& version) {
  version = 0;
  if (!connected_) return false;
  Lock lock(exchangeLock_);
  for (int attempt = 0; attempt <= attemptRetry_ && connected_; ++attempt) {
    uint16_t value = 0;
    if (library_->GetDeviceVersion(value)) {
      version = value;
      return true;
    }
  }
  return false;
}
