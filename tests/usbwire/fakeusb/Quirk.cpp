/*
 * One table pairs quirks with their texts, and the functions below search it row by row in both
 * directions or list it in row order. A new quirk therefore needs a row here before it can be
 * chosen by name.
 */
#include "Quirk.h"

#include <array>
#include <utility>

namespace fakeusb {
namespace {

// The size must match the rows: too small does not compile, and too large leaves entries whose
// text is a null pointer, which the comparison in QuirkNamed must not meet.
constexpr std::array<std::pair<Quirk, const char*>, 23> kNames{{
    {Quirk::kNone, "none"},
    {Quirk::kStaleReply, "stale-reply"},
    {Quirk::kSlowReady, "slow-ready"},
    {Quirk::kSlowDataReply, "slow-data-reply"},
    {Quirk::kStallOut, "stall-out"},
    {Quirk::kStallIn, "stall-in"},
    {Quirk::kAltSetting, "alt-setting"},
    {Quirk::kPackets64, "packets-64"},
    {Quirk::kPackets512, "packets-512"},
    {Quirk::kSplitReply, "split-reply"},
    {Quirk::kBadCheckOnce, "bad-check-once"},
    {Quirk::kNoTurbo, "no-turbo"},
    {Quirk::kAccessDenied, "access-denied"},
    {Quirk::kBusy, "busy"},
    {Quirk::kUnplugMidUpload, "unplug-mid-upload"},
    {Quirk::kFullDisk, "full-disk"},
    {Quirk::kRenameRefused, "rename-refused"},
    {Quirk::kFirstCancelFails, "first-cancel-fails"},
    {Quirk::kLateReply, "late-reply"},
    {Quirk::kRepliesWithoutEnd, "replies-without-end"},
    {Quirk::kNoReplyOnce, "no-reply-once"},
    {Quirk::kWrongCommandOnce, "wrong-command-once"},
    {Quirk::kBadLengthOnce, "bad-length-once"},
}};

}  // namespace

std::optional<Quirk> QuirkNamed(const std::string& name) {
  for (const auto& [quirk, text] : kNames) {
    if (name == text) return quirk;
  }
  return std::nullopt;
}

std::string NameOf(Quirk quirk) {
  for (const auto& [value, text] : kNames) {
    if (value == quirk) return text;
  }
  // Reached only for a value that has no row in the table.
  return "?";
}

std::vector<std::string> QuirkNames() {
  std::vector<std::string> names;
  for (const auto& entry : kNames) names.push_back(entry.second);
  return names;
}

}  // namespace fakeusb
