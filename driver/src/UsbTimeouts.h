#pragma once
// Every time-out of the library in one table. A receiver may need its disk to spin up before it
// answers a request, and longer still while it writes file data; only acknowledgements, cancel
// and turbo are answered at once.
namespace stowmaster::usb {

struct LinkTimings {
  int drainMs = 500;       // each read that drops what an earlier session or request left queued
  int shortMs = 500;       // cancel, turbo, acknowledgements
  int exchangeMs = 11000;  // READY, listings, disk size, delete, folders, rename, transfer steps
  int fileDataMs = 22000;  // the answer to a file-data packet, and the next one of a download
  int cancelGapMs = 1000;  // between the two cancels that end a transfer early
};

// The table as this library uses it. A library built with STOWMASTER_USB_TEST_HOOKS scales every
// entry by the percentage in STOWMASTER_USB_TIMEOUT_PERCENT (read once; 100 without it), so that
// tests of slow receivers run quickly; other builds never read the environment for it.
const LinkTimings& LibraryTimings();

// The table with every entry scaled by percent (each at least 1 ms).
LinkTimings ScaledTimings(const LinkTimings& timings, long percent);

}  // namespace stowmaster::usb
