#pragma once
// When a transfer may switch turbo on. Turbo saves a fraction of a second on a small file and
// costs two exchanges; it also takes the receiver's attention from recording, and a receiver
// left in it ignores its remote control. So it is used only for large files, and never while a
// recording may be under way.
#include <cstdint>
#include <ctime>
#include <vector>

#include "DirEntry.h"
#include "PacketLink.h"

namespace stowmaster::usb {

// Files below this size go without turbo.
constexpr uint64_t kTurboMinimumBytes = 1024 * 1024;

// True when the entries of \DataFiles show a recording that may be under way at now: a ".rec"
// file modified within the last 24 hours by local time (the receiver's times are local), one
// dated later than now, or one without a usable date.
bool RecordingMayRun(const std::vector<DirEntry>& dataFiles, std::time_t now);

// Lists \DataFiles and applies the rule above; a listing that fails counts as a recording.
bool TurboSafe(PacketLink& link, const LinkTimings& timings, uint64_t fileSize);

}  // namespace stowmaster::usb
