/*
 * Builds, draws and recognises the temporary names an upload writes under. A tag comes from the
 * replaceable source held in TagSource, ReplacementName fits it onto the path within the limit,
 * and DrawReplacementName repeats both until the caller's check finds the name free.
 * HasReplacementName and IsReplacementNameOf build a name through ReplacementName too, so the
 * shortening rule stands in one place.
 */
#include "util/ReplacementName.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view kSuffix = ".~sm";
constexpr std::string_view kTagCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Bytes at or above this would make the first characters likelier than the rest.
constexpr unsigned kFairBytes = 256 - 256 % kTagCharacters.size();
// A free name is all but certain at the first draw; a folder that refuses a few is not a folder
// in which to guess on.
constexpr int kDraws = 8;

bool IsTagCharacter(char c) {
  return kTagCharacters.find(c) != std::string_view::npos;
}

bool IsTag(std::string_view tag) {
  return tag.size() == kReplacementTagLength && std::all_of(tag.begin(), tag.end(), IsTagCharacter);
}

// getrandom may hand over fewer bytes than asked or be interrupted by a signal, so the rest is
// asked for again. On false the buffer may be partly filled and must not be used.
bool FillRandom(std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t got = getrandom(bytes, count, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

TReplacementTagSource& TagSource() {
  static TReplacementTagSource source = DrawReplacementTag;
  return source;
}

// For a path that ends in a separator this is path.size(), which ReplacementName takes as having
// no name.
std::size_t NameStart(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? 0 : cut + 1;
}

}  // namespace

std::string DrawReplacementTag() {
  std::string tag;
  std::array<std::uint8_t, 32> bytes{};
  while (tag.size() < kReplacementTagLength) {
    if (!FillRandom(bytes.data(), bytes.size())) return {};
    // 256 % 62 is 8, so bytes 248 to 255 are skipped and each character answers to exactly four
    // byte values.
    for (const std::uint8_t b : bytes)
      if (b < kFairBytes && tag.size() < kReplacementTagLength)
        tag += kTagCharacters[b % kTagCharacters.size()];
  }
  return tag;
}

std::string ReplacementName(const std::string& path, const std::string& tag, std::size_t limit) {
  const std::size_t nameStart = NameStart(path);
  if (nameStart >= path.size() || !IsTag(tag)) return {};
  const std::string ending = "." + tag + std::string(kSuffix);
  // Keeping at least one character of the name keeps the file in its target's folder.
  if (nameStart + 1 + ending.size() > limit) return {};
  // The ending takes 1 + 6 + 4 = 11 characters, so with a limit of 94 a path keeps its first 83;
  // one of 90 loses its last 7.
  return path.substr(0, std::min(path.size(), limit - ending.size())) + ending;
}

TReplacementTagSource SetReplacementTagSource(TReplacementTagSource source) {
  TReplacementTagSource previous = std::move(TagSource());
  TagSource() = source ? std::move(source) : TReplacementTagSource(DrawReplacementTag);
  return previous;
}

bool HasReplacementName(const std::string& path, std::size_t limit) {
  // Only the tag's length affects the fit, so a fixed valid tag answers for all of them.
  return !ReplacementName(path, std::string(kReplacementTagLength, 'A'), limit).empty();
}

std::string DrawReplacementName(const std::string& path,
                                const std::function<bool(const std::string&)>& taken,
                                std::size_t limit) {
  for (int draw = 0; draw < kDraws; ++draw) {
    const std::string name = ReplacementName(path, TagSource()(), limit);
    if (name.empty()) return {};
    if (!taken(name)) return name;
  }
  return {};
}

bool IsReplacementNameOf(const std::string& candidate, const std::string& path, std::size_t limit) {
  const std::size_t ending = 1 + kReplacementTagLength + kSuffix.size();
  if (candidate.size() < ending) return false;
  // The + 1 steps over the dot. Building the name again then checks the dot, the suffix and any
  // shortening at once.
  const std::string tag = candidate.substr(candidate.size() - ending + 1, kReplacementTagLength);
  return IsTag(tag) && candidate == ReplacementName(path, tag, limit);
}
