#pragma once
// The faults the simulated receiver can be told to show, by the names tests and the environment
// use.
#include <string>

namespace stowmaster::sim {

enum class SimFault {
  kNone,
  kBadCheck,              // every reply carries a wrong check value
  kShortReply,            // every reply is cut short of its Length
  kWrongCommand,          // every reply carries a command that answers nothing
  kRefuseTurbo,           // turbo requests get FAIL
  kSlowLink,              // the link runs at a real receiver's speed unless a rate is set
  kRemoveDuringTransfer,  // the receiver is unplugged after the first file data packet
  kNoReply,               // nothing is ever answered
  kRemoveDuringUpload,    // the receiver is unplugged after the first file data packet it stores
  kDiskFull,              // the disk fills during an upload: data after the first packet gets FAIL
  kLowSpace,              // 64 KiB are free, as the disk size reply says and uploads find
  kRefuseRename,          // rename requests get FAIL, as from firmware that has no rename
  kRemoveAtRename,        // the receiver is unplugged when a rename request arrives, unanswered
  kBusy,                  // another program has claimed the receiver: it cannot be opened
  kAccessDenied,          // this user may not open the receiver
};

// "none", "bad-check", "short-reply", "wrong-command", "refuse-turbo", "slow-link",
// "remove-during-transfer", "no-reply", "remove-during-upload", "disk-full", "low-space",
// "refuse-rename", "remove-at-rename", "busy", "access-denied"; an empty name is "none". False for
// an unknown name.
bool ParseFault(const std::string& name, SimFault& fault);

}  // namespace stowmaster::sim
