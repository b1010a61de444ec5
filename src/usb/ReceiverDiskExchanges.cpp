// The exchanges that replace a file safely: the disk's free space before an upload, and the
// rename that puts a fully arrived file in its target's place.
#include "usb/TopfieldReceiver.h"

namespace {

constexpr std::size_t kReplyBufferSize = 69631;
// Room for the 8-byte packet header and an 8-byte payload, which is just what a disk size reply
// needs.
constexpr uint32_t kShortReadMax = 16;
constexpr std::size_t kDiskSizePayload = 8;
constexpr std::size_t kPathMax = 65534;  // the path and its NUL are counted in 16 bits

}  // namespace

// Sends one request and reads its one reply under exchangeLock_, so that no other exchange comes
// between them. True says only that a well-formed packet arrived; the caller must still judge the
// command in reply.
bool TTopfieldReceiver::SendAndReadPacket(uint32_t command, const std::vector<uint8_t>& payload,
                                          uint32_t& reply, std::vector<uint8_t>& replyPayload,
                                          uint32_t& code) {
  reply = 0;
  replyPayload.clear();
  code = ExchangeCode::kNotConnected;
  if (!connected_) return false;
  std::lock_guard lock(exchangeLock_);
  if (!library_->UsbCommandSend(command, payload.data(), static_cast<uint32_t>(payload.size()))) {
    // connected_ is read again, so a receiver that left during the send is reported as not
    // connected.
    code = connected_ ? ExchangeCode::kNotSent : ExchangeCode::kNotConnected;
    return false;
  }
  std::vector<uint8_t> buffer(kReplyBufferSize, 0);
  const uint32_t count = library_->UsbRead(buffer.data(), kShortReadMax);
  int fault = ReplyFault::kNone;
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  if (!ReadReply(buffer.data(), count, reply, fault, data, length)) {
    code = connected_ ? ReceiverErrorCode(fault) : ExchangeCode::kNotConnected;
    return false;
  }
  // data points into the local buffer, so the payload is copied out before the buffer goes.
  replyPayload.assign(data, data + length);
  code = ExchangeCode::kSuccess;
  return true;
}

bool TTopfieldReceiver::RequestDiskSize(uint32_t& totalKiB, uint32_t& freeKiB, uint32_t& code) {
  totalKiB = freeKiB = 0;
  uint32_t reply = 0;
  std::vector<uint8_t> payload;
  if (!SendAndReadPacket(UsbCommand::kDiskSizeRequest, {}, reply, payload, code)) return false;
  if (reply != UsbCommand::kDiskSizeReply || payload.size() < kDiskSizePayload) {
    code = ReceiverErrorCode(ReplyFault::kCommand);
    return false;
  }
  totalKiB = library_->Get32bit(payload.data());
  freeKiB = library_->Get32bit(payload.data() + 4);
  return true;
}

// Each path goes out as a 16-bit length that counts the NUL, then its bytes and the NUL: \A takes
// 5 bytes and has length 3. refused becomes true only when the receiver answers kFail, which sets
// a refusal apart from a failed exchange.
bool TTopfieldReceiver::RequestRename(const std::string& from, const std::string& to,
                                      uint32_t& code, bool& refused) {
  refused = false;
  if (from.size() > kPathMax || to.size() > kPathMax) {
    code = ExchangeCode::kPathTooLong;
    return false;
  }
  std::vector<uint8_t> payload;
  for (const std::string* path : {&from, &to}) {
    const std::size_t at = payload.size();
    payload.resize(at + 2);
    library_->Put16bit(payload.data() + at, static_cast<uint16_t>(path->size() + 1));
    payload.insert(payload.end(), path->begin(), path->end());
    payload.push_back(0);
  }
  uint32_t reply = 0;
  std::vector<uint8_t> answer;
  if (!SendAndReadPacket(UsbCommand::kRenameRequest, payload, reply, answer, code)) return false;
  if (reply == UsbCommand::kReplyOk) return true;
  refused = reply == UsbCommand::kFail;
  // The exchange itself left kSuccess in code, so an unwanted answer has to replace it.
  code = ReceiverErrorCode(ReplyFault::kCommand);
  return false;
}

bool TTopfieldReceiver::FreeSpace(uint64_t& bytes) {
  bytes = 0;
  uint32_t total = 0;
  uint32_t free = 0;
  uint32_t code = 0;
  if (!WithRetry([&] { return RequestDiskSize(total, free, code); })) return false;
  // Widened before multiplying: 4194304 KiB is already 2^32 bytes.
  bytes = static_cast<uint64_t>(free) * 1024;
  return true;
}
