// libFuzzer target for the FTP listing parser. Build and run with clang:
//   CXX=clang++-14 CC=clang-14 cmake -S /work/main -B /work/main/build-ftp-fuzz
//   -DSTOWMASTER_BENCH=OFF cmake --build /work/main/build-ftp-fuzz --target ftp_listing_fuzzer
//   /work/main/build-ftp-fuzz/tests/ftp/ftp_listing_fuzzer -max_total_time=60 -max_len=4096
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ftp/FtpListing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view listing(reinterpret_cast<const char*>(data), size);
  for (const std::string& line : ListingLines(listing)) {
    // Every line names an entry, and names never hold a separator.
    if (line.size() < 4 || (line.compare(0, 3, "D: ") != 0 && line.compare(0, 3, "F: ") != 0))
      __builtin_trap();
    if (line.find('/', 3) != std::string::npos || line.find('\n') != std::string::npos)
      __builtin_trap();
    // Names reach the log and the terminal: no control byte survives in them.
    for (char c : line)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
  }
  ListedFileSizes(listing);
  return 0;
}
