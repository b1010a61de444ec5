#include "util/ReplacementName.h"

namespace {
const std::string kSuffix = ".~sm";
}  // namespace

std::string ReplacementName(const std::string& path, std::size_t limit) {
  const std::size_t cut = path.find_last_of("\\/");
  const std::size_t nameStart = cut == std::string::npos ? 0 : cut + 1;
  if (nameStart >= path.size()) return {};
  if (path.size() + kSuffix.size() <= limit) return path + kSuffix;
  // Keeping at least one character of the name keeps the file in its target's folder.
  if (nameStart + 1 + kSuffix.size() > limit) return {};
  return path.substr(0, limit - kSuffix.size()) + kSuffix;
}
