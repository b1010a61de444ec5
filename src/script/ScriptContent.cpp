#include "script/ScriptContent.h"

#include "script/ScriptLineReader.h"

namespace {

constexpr char kEndOfFile = '\x1A';

bool IsForeignByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte == '\t' || byte == '\f') return false;
  return byte < 0x20 || byte == 0x7F;
}

// The position of the line's first foreign byte; npos when there is none.
std::size_t FirstForeignByte(const std::string& line) {
  for (std::size_t at = 0; at < line.size(); ++at)
    if (IsForeignByte(line[at])) return at;
  return std::string::npos;
}

}  // namespace

int FirstBinaryLine(TScriptLineReader& reader) {
  std::string line;
  int number = 0;
  int endMarkLine = 0;  // a line ending in Ctrl-Z: fine only when nothing but line ends follow
  while (reader.NextLine(line)) {
    ++number;
    if (endMarkLine != 0) {
      if (line.empty()) continue;
      return endMarkLine;
    }
    const std::size_t at = FirstForeignByte(line);
    if (at == std::string::npos) continue;
    if (line[at] != kEndOfFile || at + 1 != line.size()) return number;
    endMarkLine = number;
  }
  return 0;
}

std::string BinaryScriptMessage(const std::string& path, int line) {
  return "Binary data in line " + std::to_string(line) + " of configuration file: " + path;
}
