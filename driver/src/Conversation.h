#pragma once
// Which packet may answer the one the host sent last. The protocol has no sequence numbers, so a
// reply left over from an interrupted session or a request that timed out would otherwise be
// taken as the answer to the next request; such packets are recognised by their command and
// dropped, and whatever may still be on its way is drained before the next request.
#include <cstddef>
#include <cstdint>

#include "UsbTimeouts.h"

namespace stowmaster::usb {

class Conversation {
 public:
  // Forgets everything: a new session on a freshly opened receiver.
  void Reset();
  // True while an answer was asked for and has not been read: it may still arrive.
  bool AnswerOwed() const { return owed_; }
  // The queue was read empty.
  void Drained() { owed_ = false; }

  // The host sent this packet (payload as sent).
  void Sent(uint32_t command, const uint8_t* payload, size_t length);
  // The host sent bytes the library did not frame: any reply may answer them.
  void SentRaw();
  // True when a packet with this command answers the last packet sent.
  bool Fits(uint32_t command) const;
  // A fitting reply was read.
  void Answered(uint32_t command);
  // No fitting reply came in time: the receiver may still send it, late.
  void TimedOut() { lateMayCome_ = lateMayCome_ || owed_; }
  // How long to wait for the answer to the last packet sent.
  int ReplyTimeout(const LinkTimings& timings) const;

 private:
  enum class Expect { kNothing, kSuccess, kListing, kFileStart, kFileData, kDiskSize, kAny };

  Expect expect_ = Expect::kNothing;
  bool owed_ = false;
  // A request timed out unanswered: its late reply may be the one taken as the answer to the
  // next request of its kind, whose own reply then still comes.
  bool lateMayCome_ = false;
  uint32_t lastAnswer_ = 0;
  uint32_t lastSent_ = 0;
};

}  // namespace stowmaster::usb
