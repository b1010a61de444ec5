#pragma once
// What a benchmark's transfer delivered, told by its bytes: a size alone passes a file that
// arrived whole in length but wrong in content.
#include <cstdint>
#include <filesystem>
#include <optional>

// The CRC-32 of the file's bytes with their count; nothing when the file cannot be read.
struct TContentHash {
  std::uint32_t Crc = 0;
  std::uintmax_t Size = 0;
  bool operator==(const TContentHash&) const = default;
};
std::optional<TContentHash> ContentHash(const std::filesystem::path& file);

// Whether the file holds the same bytes as the one hashed before; false when it cannot be read.
bool SameContent(const std::filesystem::path& file, const std::optional<TContentHash>& expected);
