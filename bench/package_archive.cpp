// Opening a package archive as a run does (every entry judged from the directory, then the
// package root unpacked into a private folder) beside `unzip -q` of the same archive into a
// folder on the same file system, in the same run. The archive: 50 MB in 2000 files under one
// top folder, packed as the tools users have pack them. The goal: at most 1.5 times unzip's
// time. Prints the median and the slowest of each.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "ZipWriter.h"
#include "app/ArchivePackage.h"

namespace fs = std::filesystem;

namespace {
constexpr int kRounds = 9;
constexpr int kFiles = 2000;
constexpr std::size_t kFileSize = 25 * 1000;

// Half noise, half repeated text: a TAP's code and its strings, which deflate packs to about
// two thirds.
std::string FileContent(int n) {
  std::string data(kFileSize, '\0');
  std::uint32_t state = 2166136261u + static_cast<std::uint32_t>(n);
  for (std::size_t i = 0; i < kFileSize; ++i) {
    state = state * 1103515245 + 12345;
    data[i] = (i / 512) % 2 == 0 ? static_cast<char>(state >> 24) : "Channel Guide "[i % 14];
  }
  return data;
}

double Milliseconds(std::chrono::steady_clock::duration elapsed) {
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

struct TTimes {
  double Median, Slowest;
};

template <typename Work>
TTimes Measure(Work work) {
  std::vector<double> times;
  for (int n = 0; n < kRounds; ++n) {
    const double time = work();
    if (time < 0) return {-1, -1};
    times.push_back(time);
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.back()};
}
}  // namespace

int main() {
  ScratchFolder scratch;
  const fs::path zip = scratch.Path() / "Package.zip";
  std::vector<TZipEntry> entries = {TZipEntry::File("Top/Stowmaster.cfg", "Title: Bench\r\n")};
  for (int n = 0; n < kFiles - 1; ++n) {
    TZipEntry entry = TZipEntry::File(
        "Top/Source/Folder" + std::to_string(n % 20) + "/File" + std::to_string(n) + ".tap",
        FileContent(n));
    entry.Deflate = true;
    entries.push_back(std::move(entry));
  }
  WriteZip(zip, entries);
  entries.clear();
  // Both unpack onto the same file system: the private folder goes under this one.
  const fs::path runtime = scratch.Path() / "runtime";
  fs::create_directories(runtime);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

  const TTimes ours = Measure([&] {
    TUnpackedArchive unpacked;
    const auto start = std::chrono::steady_clock::now();
    const std::string refusal = unpacked.Unpack(zip.string());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (!refusal.empty()) std::fprintf(stderr, "%s\n", refusal.c_str());
    return refusal.empty() ? Milliseconds(elapsed) : -1;
  });
  const TTimes unzip = Measure([&] {
    const fs::path target = scratch.Path() / "unzipped";
    fs::remove_all(target);
    const std::string command = "unzip -q '" + zip.string() + "' -d '" + target.string() + "'";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return status == 0 ? Milliseconds(elapsed) : -1;
  });
  if (ours.Median < 0 || unzip.Median < 0) {
    std::fprintf(stderr, "a timed unpacking failed\n");
    return 1;
  }
  std::printf("archive: %d files, %.1f MB unpacked, %.1f MB packed\n", kFiles,
              kFiles * kFileSize / 1e6, fs::file_size(zip) / 1e6);
  std::printf("stowmaster opening the archive: median %7.1f ms, slowest %7.1f ms\n", ours.Median,
              ours.Slowest);
  std::printf("unzip -q of the archive:        median %7.1f ms, slowest %7.1f ms\n", unzip.Median,
              unzip.Slowest);
  const double ratio = ours.Median / unzip.Median;
  std::printf("ratio %.2f; goal: at most 1.5 times unzip: %s\n", ratio,
              ratio <= 1.5 ? "met" : "NOT MET");
  return 0;
}
