#pragma once
// Writes .zip archives for tests, byte by byte from the format's published layout (local
// headers, central directory, end record), so that a test can make any entry a hostile
// archive could hold: names with NUL, "\" or "..", links, devices, encrypted flags, sizes
// that lie.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct TZipEntry {
  std::string Name;  // the stored bytes
  std::string Data;
  bool Deflate = false;
  bool Utf8Flag = false;
  bool EncryptedFlag = false;
  std::uint32_t UnixMode = 0100644;           // 040755 a folder, 0120777 a link, 010644 a FIFO
  std::optional<std::uint32_t> DeclaredSize;  // in place of the real unpacked size

  static TZipEntry File(std::string name, std::string data) {
    TZipEntry entry;
    entry.Name = std::move(name);
    entry.Data = std::move(data);
    return entry;
  }
  static TZipEntry Folder(std::string name) {
    TZipEntry entry;
    entry.Name = std::move(name);
    entry.UnixMode = 040755;
    return entry;
  }
};

std::string ZipBytes(const std::vector<TZipEntry>& entries);
void WriteZip(const std::filesystem::path& path, const std::vector<TZipEntry>& entries);
