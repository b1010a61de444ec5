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
  kBusy,                  // another program has claimed the receiver: it cannot be opened
  kAccessDenied,          // this user may not open the receiver
};

// "none", "bad-check", "short-reply", "wrong-command", "refuse-turbo", "slow-link",
// "remove-during-transfer", "no-reply", "busy", "access-denied"; an empty name is "none". False for an unknown name.
bool ParseFault(const std::string& name, SimFault& fault);

}  // namespace stowmaster::sim
