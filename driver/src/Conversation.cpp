#include "Conversation.h"

#include "Packet.h"

namespace stowmaster::usb {

void Conversation::Reset() {
  expect_ = Expect::kNothing;
  owed_ = false;
  lateMayCome_ = false;
  lastAnswer_ = 0;
  lastSent_ = 0;
}

void Conversation::Sent(uint32_t command, const uint8_t* payload, size_t length) {
  switch (command) {
    case kSuccess:
      // An acknowledgement asks for the next packet of a listing or a download, and for nothing
      // once the last one (end of listing, file end) has come.
      if (lastAnswer_ == kListEntries)
        expect_ = Expect::kListing;
      else if (lastAnswer_ == kFileStart || lastAnswer_ == kFileData)
        expect_ = Expect::kFileData;
      else
        expect_ = Expect::kNothing;
      break;
    case kListRequest:
      expect_ = Expect::kListing;
      break;
    case kDiskSizeRequest:
      expect_ = Expect::kDiskSize;
      break;
    case kTransferRequest:
      // A first payload byte of 1 makes the receiver the sender, so a file start must follow;
      // otherwise a plain success is enough.
      expect_ = (length > 0 && payload != nullptr && payload[0] == 1) ? Expect::kFileStart
                                                                      : Expect::kSuccess;
      break;
    default:
      expect_ = Expect::kSuccess;
      break;
  }
  owed_ = expect_ != Expect::kNothing;
  // Cleared only after the switch has used it, so a second acknowledgement in a row expects
  // nothing.
  lastAnswer_ = 0;
  lastSent_ = command;
}

void Conversation::SentRaw() {
  expect_ = Expect::kAny;
  owed_ = true;
  lastAnswer_ = 0;
  lastSent_ = 0;
}

bool Conversation::Fits(uint32_t command) const {
  if (expect_ == Expect::kNothing) return false;
  // A failure may answer any request, but the test above comes first: with nothing asked, even a
  // failure does not fit.
  if (expect_ == Expect::kAny || command == kFail) return true;
  switch (expect_) {
    case Expect::kSuccess:
      return command == kSuccess;
    case Expect::kListing:
      return command == kListEntries || command == kListEnd;
    case Expect::kFileStart:
      return command == kFileStart;
    case Expect::kFileData:
      return command == kFileData || command == kFileEnd;
    case Expect::kDiskSize:
      return command == kDiskSizeReply;
    default:
      return false;
  }
}

void Conversation::Answered(uint32_t command) {
  // One answer per packet sent: anything after it belongs to no request. After a time-out one
  // more may still be on its way, and is drained before the next request.
  expect_ = Expect::kNothing;
  owed_ = lateMayCome_;
  lateMayCome_ = false;
  lastAnswer_ = command;
}

int Conversation::ReplyTimeout(const LinkTimings& timings) const {
  if (expect_ == Expect::kFileData || lastSent_ == kFileData) return timings.fileDataMs;
  if (lastSent_ == kCancel || lastSent_ == kTurbo) return timings.shortMs;
  return timings.exchangeMs;
}

}  // namespace stowmaster::usb
