// libFuzzer entry: hostile packets for the engine's and the simulator's packet reading.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "PacketFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "packet-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    std::filesystem::create_directory(pattern + "/disk");
    return pattern;
  }();
  FuzzPacketReading(data, size, folder);
  return 0;
}
