// The heap a long FTP listing costs: from the LIST until the statement holds the folder's
// listing (the link's lines and the statement's entries, as a CopyFile's folder test builds
// them), measured by a counting allocator that replaces the global operator new and delete in
// this program. Two listings just under the 16 MiB the client reads: 260,000 entries in the
// short Unix form, and 190,000 in the field server's own form with longer names. Each is
// printed beside the listing's own bytes, which is what any reader that held the text would
// hold at least. Goal: a peak of at most three times the listing's bytes.
// Run: build-<name>/bench/ftp_listing_memory
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>

#include "FtpTestServer.h"
#include "ScratchFolder.h"
#include "ftp/PocoFtpClient.h"
#include "ftp/ToppyFTP.h"
#include "receiver/FtpListingRules.h"
#include "receiver/HeldSearch.h"
#include "receiver/StatementListings.h"

namespace fs = std::filesystem;

namespace {

// What the heap holds now, and the most it held since the last reset, in usable bytes.
std::atomic<std::size_t> gLive{0};
std::atomic<std::size_t> gPeak{0};

void* Counted(void* block) {
  if (block == nullptr) throw std::bad_alloc();
  const std::size_t live = gLive += malloc_usable_size(block);
  for (std::size_t peak = gPeak; live > peak && !gPeak.compare_exchange_weak(peak, live);) {
  }
  return block;
}

void Uncounted(void* block) {
  if (block == nullptr) return;
  gLive -= malloc_usable_size(block);
  std::free(block);
}

void* Aligned(std::size_t size, std::align_val_t alignment) {
  void* block = nullptr;
  const std::size_t align = std::max(sizeof(void*), static_cast<std::size_t>(alignment));
  if (posix_memalign(&block, align, size == 0 ? 1 : size) != 0) block = nullptr;
  return Counted(block);
}

}  // namespace

void* operator new(std::size_t size) {
  return Counted(std::malloc(size == 0 ? 1 : size));
}
void* operator new[](std::size_t size) {
  return Counted(std::malloc(size == 0 ? 1 : size));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new[](size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return Aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return Aligned(size, alignment);
}
void operator delete(void* block) noexcept {
  Uncounted(block);
}
void operator delete[](void* block) noexcept {
  Uncounted(block);
}
void operator delete(void* block, std::size_t) noexcept {
  Uncounted(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  Uncounted(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
  Uncounted(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  Uncounted(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  Uncounted(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  Uncounted(block);
}

namespace {

constexpr std::size_t kLimit = 16 * 1024 * 1024;

struct TCase {
  const char* What;
  int Entries;
  const char* Line;  // printf form of one line, given the entry's number
};

const TCase kCases[] = {
    {"short Unix lines", 260000, "-rw-r--r-- 1 ftp ftp  1234567 Mar  5 21:30 Rec%06d.rec\r\n"},
    {"field server lines, long names", 190000,
     "-rw-r--r--   1 none     none       1234567890 Mar  5 21:30 News and weather %06d.rec\r\n"},
};

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

std::string Listing(const TCase& c) {
  std::string text;
  char line[200];
  for (int i = 0; i < c.Entries; ++i) {
    std::snprintf(line, sizeof line, c.Line, i);
    text += line;
  }
  return text;
}

struct TFigures {
  std::size_t ListingBytes = 0;
  std::size_t Peak = 0;  // the heap's most above where it stood before the LIST
  std::size_t Held = 0;  // what stays while the statement goes on
};

TFigures Measure(const TCase& c) {
  ScratchFolder root, files;
  fs::create_directories(root.Path() / "ProgramFiles");
  TFigures figures;
  {
    const std::string text = Listing(c);
    figures.ListingBytes = text.size();
    Check(text.size() <= kLimit, "the listing is over the client's limit");
    std::ofstream(files.Path() / "listing.txt", std::ios::binary) << text;
  }
  TFtpTestServer server({"listing", root.Path(), files.Path() / "listing.txt"});
  TPocoFtpClient client;
  TToppyFTP toppy(client);
  Check(
      toppy.OpenComms("127.0.0.1", TFtpTestServer::kUser, TFtpTestServer::kPassword, server.Port()),
      "no connection: " + client.LastError());
  StatementListings().Begin();
  toppy.BeginStatement();
  Check(toppy.ChangeToParentDir("#:\\ProgramFiles\\x"), "no folder change");

  const std::unique_ptr<TListingRules> rules =
      MakeFtpListingRules([&]() -> TToppyFTP& { return toppy; });
  const std::size_t before = gLive;
  gPeak = before;
  const std::optional<bool> found = HeldFileTest(
      *rules, "#:\\ProgramFiles\\" + [&] {
        char name[200];
        std::snprintf(name, sizeof name, c.Line, c.Entries - 1);
        std::string line = name;
        line.erase(line.find_last_not_of("\r\n") + 1);
        return line.substr(line.rfind(':') + 4);
      }());
  figures.Peak = gPeak - before;
  figures.Held = gLive - before;

  Check(found.value_or(false), "the last entry was not found in the held listing");
  const TFolderListing* held = StatementListings().Held("ftp /ProgramFiles");
  Check(held != nullptr && held->Size() == static_cast<std::size_t>(c.Entries),
        "the held listing does not hold every entry");
  toppy.EndStatement();
  StatementListings().End();
  return figures;
}

double Mib(std::size_t bytes) {
  return bytes / (1024.0 * 1024.0);
}

}  // namespace

int main() try {
  std::printf("FTP listing to the statement's held listing, heap counted by operator new\n");
  std::printf("%-32s %8s %10s %10s %10s %7s\n", "listing", "entries", "MiB", "peak MiB", "held MiB",
              "peak/x");
  bool met = true;
  for (const TCase& c : kCases) {
    const TFigures f = Measure(c);
    const double ratio = static_cast<double>(f.Peak) / f.ListingBytes;
    std::printf("%-32s %8d %10.2f %10.2f %10.2f %7.2f\n", c.What, c.Entries, Mib(f.ListingBytes),
                Mib(f.Peak), Mib(f.Held), ratio);
    std::printf("%-32s %8s %10.2f %10s %10s %7.2f\n", "  the listing's own bytes", "",
                Mib(f.ListingBytes), "", "", 1.0);
    met = met && ratio <= 3.0;
  }
  std::printf("goal: peak at most 3.00 times the listing's bytes: %s\n", met ? "met" : "NOT met");
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "ftp_listing_memory: %s\n", e.what());
  return 1;
}
