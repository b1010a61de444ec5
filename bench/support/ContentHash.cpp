/*
 * Reads a file in 1 MiB blocks into a running CRC-32 and byte count, so memory use does not grow
 * with the file.
 */
#include "ContentHash.h"

#include <zlib.h>

#include <fstream>
#include <vector>

std::optional<TContentHash> ContentHash(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  TContentHash hash{static_cast<std::uint32_t>(crc32_z(0, Z_NULL, 0)), 0};
  std::vector<char> block(1 << 20);
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    hash.Crc = static_cast<std::uint32_t>(
        crc32_z(hash.Crc, reinterpret_cast<const Bytef*>(block.data()), got));
    hash.Size += got;
  }
  // The loop also stops on a read error, and the hash of a part must not pass for the whole.
  if (in.bad()) return std::nullopt;
  return hash;
}

bool SameContent(const std::filesystem::path& file, const std::optional<TContentHash>& expected) {
  const auto found = ContentHash(file);
  return found && expected && *found == *expected;
}
