#pragma once
// The field behaviours of real receivers that the fake can show, one at a time, by name.
#include <optional>
#include <string>
#include <vector>

namespace fakeusb {

enum class Quirk {
  kNone,
  kStaleReply,         // a reply from an earlier session waits at open
  kSlowReady,          // READY answered after 3 s (a disk spinning up)
  kSlowDataReply,      // the first file-data packet answered after 15 s
  kStallOut,           // the first file-data packet is refused with a stall on OUT
  kStallIn,            // the first listing's reply is held behind a stall on IN
  kAltSetting,         // nothing moves until alternate setting 0 is selected
  kPackets64,          // full speed: a transfer of a multiple of 64 bytes never ends
  kPackets512,         // high speed: a transfer of a multiple of 512 bytes never ends
  kSplitReply,         // a reply longer than 64 bytes comes in two IN transfers
  kBadCheckOnce,       // the first listing reply carries a wrong check value
  kNoTurbo,            // TURBO answered FAIL
  kAccessDenied,       // opening fails with LIBUSB_ERROR_ACCESS
  kBusy,               // claiming interface 0 fails with LIBUSB_ERROR_BUSY
  kUnplugMidUpload,    // the receiver leaves during the first upload that has a second data packet
  kFullDisk,           // the disk holds only what it has plus a little
  kRenameRefused,      // rename (0x1006) answered FAIL
  kFirstCancelFails,   // the first CANCEL after the quirk is chosen goes unanswered
  kLateReply,          // the first disk-size request is answered after 12 s, past its time-out
  kRepliesWithoutEnd,  // a reply of a multiple of 64 bytes is followed by no zero-length packet:
                       // its IN transfer ends only at its time-out, with the bytes in hand
  // Replies no healthy receiver sends, each to the first file-data packet after it is chosen.
  kNoReplyOnce,       // no answer at all
  kWrongCommandOnce,  // a disk-size reply instead of SUCCESS
  kBadLengthOnce,     // a SUCCESS whose Length claims more bytes than came
};

std::optional<Quirk> QuirkNamed(const std::string& name);
std::string NameOf(Quirk quirk);
std::vector<std::string> QuirkNames();

}  // namespace fakeusb
