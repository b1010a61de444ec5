#include "ZipWriter.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace {
void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

std::string Deflated(const std::string& data) {
  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// The fields that the local header and the central directory share.
std::string CommonFields(const TZipEntry& entry, std::uint32_t crc, std::size_t packed) {
  std::string out;
  Put16(out, (entry.Utf8Flag ? 0x0800 : 0) | (entry.EncryptedFlag ? 1 : 0));
  Put16(out, entry.Deflate ? 8 : 0);
  Put16(out, 0x6000);  // 12:00
  Put16(out, 0x5A21);  // 2025-01-01
  Put32(out, crc);
  Put32(out, static_cast<std::uint32_t>(packed));
  Put32(out, entry.DeclaredSize.value_or(static_cast<std::uint32_t>(entry.Data.size())));
  Put16(out, static_cast<std::uint32_t>(entry.Name.size()));
  Put16(out, 0);  // no extra field
  return out;
}
}  // namespace

std::string ZipBytes(const std::vector<TZipEntry>& entries) {
  std::string body, directory;
  for (const TZipEntry& entry : entries) {
    const std::string packed = entry.Deflate ? Deflated(entry.Data) : entry.Data;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(entry.Data.data()), entry.Data.size()));
    const std::string common = CommonFields(entry, crc, packed.size());
    const auto offset = static_cast<std::uint32_t>(body.size());
    Put32(body, 0x04034B50);
    Put16(body, 20);
    body += common + entry.Name + packed;
    Put32(directory, 0x02014B50);
    Put16(directory, 0x0314);  // made on Unix, so the mode below counts
    Put16(directory, 20);
    directory += common;
    Put16(directory, 0);  // no comment
    Put16(directory, 0);  // disk 0
    Put16(directory, 0);  // internal attributes
    Put32(directory, entry.UnixMode << 16);
    Put32(directory, offset);
    directory += entry.Name;
  }
  std::string out = body + directory;
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put32(out, static_cast<std::uint32_t>(directory.size()));
  Put32(out, static_cast<std::uint32_t>(body.size()));
  Put16(out, 0);
  return out;
}

void WriteZip(const std::filesystem::path& path, const std::vector<TZipEntry>& entries) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << ZipBytes(entries);
  if (!out) throw std::runtime_error("cannot write " + path.string());
}
