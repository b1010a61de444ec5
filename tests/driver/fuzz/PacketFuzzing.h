#pragma once
// Feeds hostile bytes to every place where the engine or the simulator reads a packet. Shared by
// the libFuzzer target and the hostile-input test.
#include <cstddef>
#include <cstdint>
#include <string>

// scratchFolder: a folder the simulated receiver may use as its disk and downloads may write to.
void FuzzPacketReading(const uint8_t* data, size_t size, const std::string& scratchFolder);
