#include "toolkit/NameCase.h"

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

std::optional<std::string> TakeEntryIgnoringCase(DIR* folder, const std::string& name) {
  std::optional<std::string> best;
  while (const dirent* entry = readdir(folder)) {
    const std::string candidate = entry->d_name;
    if (SameIgnoringCase(candidate, name) && (!best || candidate < *best)) best = candidate;
  }
  closedir(folder);
  return best;
}
