/*
 * Judges an archive entry by name, kind and size, and gives back the reason for refusing it, or an
 * empty string when it passes. The name check and the path builder split names the same way, so
 * the components checked are the ones the path is made of. The path builder itself refuses nothing
 * and would keep a "..", so EntryRefusal has to pass before its result is used.
 */
#include "app/ArchiveEntryRules.h"

#include <cctype>
#include <vector>

namespace {
std::vector<std::string> Components(const std::string& name) {
  std::vector<std::string> parts;
  std::string part;
  // The added "/" ends the last component, so nothing is left to store after the loop: "a\.\b//"
  // gives a and b.
  for (const char c : name + "/") {
    if (c != '/' && c != '\\') {
      part += c;
      continue;
    }
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
  }
  return parts;
}

bool HasDriveLetter(const std::string& name) {
  return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

const char* KindRefusal(TArchiveEntryKind kind) {
  switch (kind) {
    case TArchiveEntryKind::Link:
      return "it is a link";
    case TArchiveEntryKind::HardLink:
      return "it is a hard link";
    case TArchiveEntryKind::Device:
      return "it is a device";
    case TArchiveEntryKind::Fifo:
      return "it is a FIFO";
    case TArchiveEntryKind::Socket:
      return "it is a socket";
    default:
      return nullptr;
  }
}
}  // namespace

std::string ArchiveEntryPath(const std::string& name) {
  std::string path;
  for (const std::string& part : Components(name)) path += (path.empty() ? "" : "/") + part;
  return path;
}

std::string EntryRefusal(const TArchiveEntry& entry) {
  const std::string& name = entry.Name;
  if (entry.NameHoldsNul || name.find('\0') != std::string::npos) return "its name holds a NUL";
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return "its name is absolute";
  if (HasDriveLetter(name)) return "its name holds a drive letter";
  for (const std::string& part : Components(name)) {
    if (part == "..") return "its name holds \"..\"";
    // "C:" further in still names a drive to the Windows tools the archive is meant for.
    if (part.find(':') != std::string::npos && HasDriveLetter(part))
      return "its name holds a drive letter";
  }
  // Catches names such as "" and "./", which have no components left.
  if (ArchiveEntryPath(name).empty()) return "it has no name inside the archive";
  if (const char* kind = KindRefusal(entry.Kind)) return kind;
  if (entry.Encrypted) return "it is encrypted";
  return "";
}

std::string SizeText(std::uint64_t bytes) {
  if (bytes % (1ull << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
  if (bytes % (1ull << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::string SizeRefusal(std::uint64_t unpacked, std::uint64_t packedAtMost,
                        const TArchiveLimits& limits) {
  if (unpacked > limits.MaxUnpacked)
    return "it unpacks to more than " + SizeText(limits.MaxUnpacked);
  // An entry packs into at least one byte; the bound counts its header too, so a real
  // entry is never judged tighter than it is.
  const std::uint64_t packed = packedAtMost == 0 ? 1 : packedAtMost;
  // Dividing keeps MaxRatio times packed from overflowing, and the remainder settles the case of
  // equal quotients. With a ratio of 1000 and 2 packed bytes, 2000 bytes pass and 2001 are
  // refused. MaxRatio must not be 0.
  if (unpacked / limits.MaxRatio > packed ||
      (unpacked / limits.MaxRatio == packed && unpacked % limits.MaxRatio != 0))
    return "it unpacks to more than " + std::to_string(limits.MaxRatio) + " times its packed size";
  return "";
}
