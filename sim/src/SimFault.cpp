/*
 * Looks a fault up by its exact, case-sensitive name in a fixed table, and leaves the caller's
 * value untouched when the name is unknown.
 */
#include "SimFault.h"

#include <array>
#include <utility>

namespace stowmaster::sim {

bool ParseFault(const std::string& name, SimFault& fault) {
  // The array size must equal the number of rows: a larger one would leave rows with a null name,
  // which cannot be compared with a std::string below.
  static constexpr std::array<std::pair<const char*, SimFault>, 15> kNames{{
      {"none", SimFault::kNone},
      {"bad-check", SimFault::kBadCheck},
      {"short-reply", SimFault::kShortReply},
      {"wrong-command", SimFault::kWrongCommand},
      {"refuse-turbo", SimFault::kRefuseTurbo},
      {"slow-link", SimFault::kSlowLink},
      {"remove-during-transfer", SimFault::kRemoveDuringTransfer},
      {"no-reply", SimFault::kNoReply},
      {"remove-during-upload", SimFault::kRemoveDuringUpload},
      {"disk-full", SimFault::kDiskFull},
      {"low-space", SimFault::kLowSpace},
      {"refuse-rename", SimFault::kRefuseRename},
      {"remove-at-rename", SimFault::kRemoveAtRename},
      {"busy", SimFault::kBusy},
      {"access-denied", SimFault::kAccessDenied},
  }};
  if (name.empty()) {
    fault = SimFault::kNone;
    return true;
  }
  for (const auto& [text, value] : kNames) {
    if (name == text) {
      fault = value;
      return true;
    }
  }
  return false;
}

}  // namespace stowmaster::sim
