// Times the USB component against the simulator library named as the USB library: FindFirst and
// FindNext over a folder of 10,000 entries (goal: under 20 ms), the same folder parsed into the
// listing a statement holds and searched there, 50 names looked up and one pattern scanned
// (goal: under 20 ms), and a 20 MB install at unlimited link rate (goal: 100 MB/s or more).
// Prints the figures.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ContentHash.h"
#include "ScratchFolder.h"
#include "receiver/StatementListings.h"
#include "toolkit/EventLoop.h"
#include "toolkit/VirtualEventLoop.h"
#include "usb/TopfieldReceiver.h"
#include "util/Wildcard.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Packets of a recorded listing, replayed from memory by UsbRead: the component's own share of
// a search, without the simulator's walk over its disk folder.
std::vector<std::vector<uint8_t>> recorded;
std::size_t replayed = 0;
// True while calls go through to the simulator and its packets are kept; main clears it after one
// recorded search, and from then on reads come from memory.
bool recording = true;
// Both pointers are set in main before the replaying receiver is created, since the two
// replacement functions call through them while recording is true.
decltype(&::UsbRead) realRead = nullptr;
decltype(&::UsbCommandSend) realSend = nullptr;

// Stands in for UsbRead. A replayed read hands out the next recorded packet whole, and 0 bytes
// once they are used up.
uint32_t RecordingRead(uint8_t* buffer, uint32_t maximum) {
  if (!recording) {
    if (replayed >= recorded.size()) return 0;
    const auto& packet = recorded[replayed++];
    std::copy(packet.begin(), packet.end(), buffer);
    return static_cast<uint32_t>(packet.size());
  }
  const uint32_t count = realRead(buffer, maximum);
  recorded.emplace_back(buffer, buffer + count);
  return count;
}

int ReplayingSend(uint32_t command, const uint8_t* payload, uint32_t length) {
  if (recording) return realSend(command, payload, length);
  // Command 0x1002 goes back to the first packet, so one recording serves search after search;
  // other commands are answered with 1 and change nothing.
  if (command == 0x1002) replayed = 0;
  return 1;
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Walks the listing until FindFirst or FindNext returns a code other than 0. found starts again
// from 0, so after ten runs it holds the last run's count, not their sum.
double SearchMilliseconds(TTopfieldReceiver& receiver, std::size_t& found) {
  const auto start = Clock::now();
  TTopfieldSearchRec rec;
  found = 0;
  for (uint32_t r = receiver.FindFirst("#:\\DataFiles\\*.*", 63, rec); r == 0;
       r = receiver.FindNext(rec))
    ++found;
  receiver.FindClose(rec);
  return MillisecondsSince(start);
}

constexpr int kLookups = 50;

// The folder listed, parsed and indexed as a statement holds it, then searched as the checks of
// a 50-file statement and a wildcard expansion search it.
double HeldListingMilliseconds(TTopfieldReceiver& receiver, std::size_t& found) {
  const auto start = Clock::now();
  std::vector<TListedEntry> entries;
  uint32_t code = 0;
  found = 0;
  // A listing that fails counts as 1e9 ms, which sorts behind the real times and misses the 20 ms
  // goal if it becomes the median.
  if (!receiver.ListFolder("#:\\DataFiles", entries, code)) return 1e9;
  const TFolderListing listing(std::move(entries));
  for (int i = 0; i < kLookups; ++i) {
    // The step of 199 spreads the 50 names over the folder, from Recording 0 to Recording 9751 (49
    // * 199), all among the 10,000 written by main.
    const std::string name = "Recording " + std::to_string(i * 199) + ".rec";
    found +=
        listing.FirstNamed(name, [](const TListedEntry& e) { return !e.IsFolder(); }) != nullptr;
  }
  listing.ForEachCandidate("*.rec", [&](const TListedEntry& entry) {
    // With all 50 names found and all recordings matched, found ends at 50 + 10,000 = 10,050, the
    // count main checks.
    found += MatchWildcard(entry.Name, "*.rec");
    return true;
  });
  return MillisecondsSince(start);
}

}  // namespace

int main() {
  TVirtualEventLoop loop(30);
  SetLoop(&loop);
  ScratchFolder package;
  const fs::path disk = package.Path() / "disk";
  fs::create_directories(disk / "DataFiles");
  fs::create_directories(disk / "ProgramFiles");
  for (int i = 0; i < 10000; ++i)
    std::ofstream(disk / "DataFiles" / ("Recording " + std::to_string(i) + ".rec")) << i;
  setenv(kUsbLibraryVariable, RECEIVER_SIM_PATH, 1);
  // Opening the same path that the component is given yields the same loaded library, so the disk
  // set and the receiver plugged in here are the ones the component meets.
  void* sim = dlopen(RECEIVER_SIM_PATH, RTLD_NOW | RTLD_LOCAL);
  auto setDisk = reinterpret_cast<int (*)(const char*)>(dlsym(sim, "SimSetDisk"));
  auto plug = reinterpret_cast<int (*)()>(dlsym(sim, "SimPlug"));
  if (!setDisk || !plug || !setDisk(disk.c_str()) || !plug()) {
    std::fprintf(stderr, "the simulator could not be set up\n");
    return 2;
  }
  SelectUsbLibrary(false);
  auto receiver = TTopfieldReceiver::Create();
  receiver->StartDeviceNotification();
  if (!receiver->Connected()) {
    std::fprintf(stderr, "no receiver\n");
    return 2;
  }

  std::vector<double> searches;
  std::size_t found = 0;
  for (int run = 0; run < 10; ++run) searches.push_back(SearchMilliseconds(*receiver, found));
  std::sort(searches.begin(), searches.end());
  const double searchMs = searches[searches.size() / 2];
  std::printf(
      "search of %zu entries through the simulator: median %.2f ms (its disk walk "
      "included)\n",
      found, searchMs);

  const std::size_t size = 20u << 20;
  const fs::path source = package.Path() / "Big.tap";
  {
    std::string content(size, '\0');
    // i * 131 alone would repeat every 256 bytes; i / 251 shifts it, so byte 0 is 0 but byte 256
    // is 1, and data landing 256 bytes off changes the content.
    for (std::size_t i = 0; i < size; ++i)
      content[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    std::ofstream(source, std::ios::binary) << content;
  }
  const auto sent = ContentHash(source);
  bool done = false, failed = false;
  receiver->OnAfterCopyFile = [&](TTopfieldReceiver&) { done = true; };
  // A failure sets done as well, or the WaitUntil below would go on waiting for a copy that has
  // already ended.
  receiver->OnCopyFileFailed = [&](TTopfieldReceiver&) { done = failed = true; };
  const auto start = Clock::now();
  if (!receiver->CopyFile(source.string(), "#:\\ProgramFiles\\Big.tap")) {
    std::fprintf(stderr, "the transfer did not start\n");
    return 2;
  }
  WaitUntil([&] { return done; });
  const double seconds = MillisecondsSince(start) / 1000;
  // A MB here is 1 << 20 bytes: 20 MB in 0.2 s gives 100, the slowest install that meets the goal.
  const double rate = static_cast<double>(size) / (1 << 20) / seconds;
  std::printf("install of 20 MB: %.3f s, %.1f MB/s (goal >= 100 MB/s)%s\n", seconds, rate,
              failed ? " FAILED" : "");

  // Only the read and send entries are replaced in this copy; its other functions remain the
  // simulator's.
  TUsbFunctions functions = receiver->Library().Functions();
  realRead = functions.UsbRead;
  realSend = functions.UsbCommandSend;
  functions.UsbRead = &RecordingRead;
  functions.UsbCommandSend = &ReplayingSend;
  auto replaying = TTopfieldReceiver::Create(std::make_shared<const TUsbLibrary>(functions));
  replaying->StartDeviceNotification();
  std::size_t replayFound = 0;
  // Drops whatever was read while connecting, so that the replay begins with the search's own
  // first packet.
  recorded.clear();
  SearchMilliseconds(*replaying, replayFound);
  recording = false;
  searches.clear();
  for (int run = 0; run < 10; ++run)
    searches.push_back(SearchMilliseconds(*replaying, replayFound));
  std::sort(searches.begin(), searches.end());
  const double componentMs = searches[searches.size() / 2];
  std::printf("search of %zu entries, component alone: median %.2f ms (goal < 20 ms)\n",
              replayFound, componentMs);
  std::vector<double> held;
  std::size_t heldFound = 0;
  for (int run = 0; run < 10; ++run) held.push_back(HeldListingMilliseconds(*replaying, heldFound));
  std::sort(held.begin(), held.end());
  const double heldMs = held[held.size() / 2];
  std::printf(
      "held listing of %zu entries parsed, %d names looked up and one pattern scanned: median "
      "%.2f ms (goal < 20 ms; the component's own search above: %.2f ms)\n",
      replayFound, kLookups, heldMs, componentMs);
  replaying.reset();
  receiver.reset();
  SetLoop(nullptr);
  // The work is checked before the goals, so a fast run that found too little cannot pass. The
  // 10,001 is one more than the files written above.
  if (failed || found != 10001 || replayFound != found || heldFound != kLookups + 10000 ||
      !SameContent(disk / "ProgramFiles" / "Big.tap", sent)) {
    std::fprintf(stderr, "the search, the held listing or the install did not do its work\n");
    return 1;
  }
  const bool met = componentMs < 20 && heldMs < 20 && rate >= 100;
  std::printf("%s\n", met ? "goals met" : "goals NOT met");
  return met ? 0 : 1;
}
