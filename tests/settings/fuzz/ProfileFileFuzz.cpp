// Feeds arbitrary settings files and entries to the profile-file text: its text must come back
// byte for byte, a written entry must read back, and no other entry may change.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/ProfileFile.h"
#include "util/TextRoutines.h"

namespace {

bool SameName(const std::string& a, const std::string& b) {
  return AsciiLower(Trim(a)) == AsciiLower(Trim(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string section = input.ConsumeRandomLengthString(32);
  const std::string key = input.ConsumeRandomLengthString(32);
  const std::string value = input.ConsumeRandomLengthString(64);
  const std::string otherSection = input.ConsumeRandomLengthString(32);
  const std::string otherKey = input.ConsumeRandomLengthString(32);
  const std::string file = input.ConsumeRemainingBytesAsString();

  TProfileText text(file);
  if (text.Text() != file) std::abort();
  std::string otherBefore, otherAfter, found;
  const bool hadOther = text.Find(otherSection, otherKey, otherBefore);
  if (!TProfileText::Problem(section, key, value).empty()) return 0;

  text.Set(section, key, value);
  const TProfileText reread(text.Text());
  if (!reread.Find(section, key, found) || found != Trim(value)) std::abort();
  if (SameName(section, otherSection) && SameName(key, otherKey)) return 0;
  const bool hasOther = reread.Find(otherSection, otherKey, otherAfter);
  if (hadOther != hasOther || otherBefore != otherAfter) std::abort();
  return 0;
}
