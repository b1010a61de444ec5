// Searching a receiver folder: the folder's complete listing, matched and filtered here.
#include <cstring>

#include "toolkit/Clock.h"
#include "usb/FatTime.h"
#include "usb/ReceiverPaths.h"
#include "usb/TopfieldReceiver.h"
#include "util/Wildcard.h"

namespace {

using namespace stowmaster::protocol;

// The name field may be filled to its last byte with no terminating zero, so the scan is bounded
// by kEntryNameMax.
std::string EntryName(const TEntryBytes& entry) {
  const char* name = reinterpret_cast<const char*>(entry.data() + kEntryNameOffset);
  return std::string(name, strnlen(name, kEntryNameMax));
}

// A receiver writes this for an entry that has no date.
bool HasNoDate(uint16_t mjd, const TEntryBytes& entry) {
  return mjd == 0xFFFF && entry[kEntryHourOffset] == 0xFF && entry[kEntryMinuteOffset] == 0xFF &&
         entry[kEntrySecondOffset] == 0xFF;
}

// The attribute bits the search gives an entry: a folder always carries the folder bit, and ".."
// carries that bit alone.
uint32_t EntryBits(const TUsbLibrary& library, const TEntryBytes& entry, const std::string& name) {
  if (name == "..") return FileAttr::kDirectory;
  // The attribute byte is the top one of the 32-bit value: 0x20000000 gives 0x20, the archive bit.
  uint32_t bits = library.Get32bit(entry.data() + kEntryAttributeOffset) >> 24;
  if (entry[kEntryTypeOffset] == kEntryFolder) bits |= FileAttr::kDirectory;
  return bits;
}

}  // namespace

std::string TTopfieldReceiver::ToInternalPath(const std::string& path) const {
  return ::ToInternalPath(path, currentFolder_);
}

// Makes up to attemptRetry_ + 1 attempts, so a value of 2 allows three. Without a connection it
// makes none, and whatever the attempt would have set keeps the caller's initial value.
bool TTopfieldReceiver::WithRetry(const std::function<bool()>& attempt) {
  for (int tried = 0; tried <= attemptRetry_ && connected_; ++tried)
    if (attempt()) return true;
  return false;
}

// One request fetches the whole listing; FindNext then walks that copy without asking the receiver
// again. A failed request returns its exchange code instead of a FindResult.
uint32_t TTopfieldReceiver::FindFirst(const std::string& path, uint32_t attr,
                                      TTopfieldSearchRec& rec) {
  rec = TTopfieldSearchRec{};
  const std::string full = ToInternalPath(path);
  const std::string folder = ExtractDirPart(full);
  const std::string name = ExtractNamePart(full);
  if (name.empty()) return FindResult::kNoMatch;
  if (folder.empty()) return FindResult::kNoFolder;
  // Only hidden, system, volume and folder entries can be excluded, each when its bit is missing
  // from attr: kAny gives 0, kDirectory gives 0x0E, and 0 gives 0x1E. Read-only and archive never
  // exclude an entry.
  const uint32_t exclude = ~attr & 0x1E;

  std::shared_ptr<TListing> listing;
  uint32_t code = ExchangeCode::kNotConnected;
  const bool listed =
      WithRetry([&] { return RequestListing(folder, name, exclude, listing, code); });
  if (!listed) return code;
  rec.FindHandle = TFindHandle{listing, 0};
  const uint32_t result = FindMatch(rec, 0);
  // Without a match the record lets go of the listing, so a later FindNext finds no handle and
  // returns kNoMatch.
  if (result != FindResult::kFound) rec = TTopfieldSearchRec{};
  return result;
}

bool TTopfieldReceiver::ListFolder(const std::string& folder, std::vector<TListedEntry>& entries,
                                   uint32_t& code) {
  entries.clear();
  code = ExchangeCode::kNotConnected;
  std::string path = ToInternalPath(folder);
  if (path.empty()) return false;
  if (path.back() != '\\') path += '\\';
  std::shared_ptr<TListing> listing;
  // The entries are read straight from the listing and do not pass through FindMatch, so neither
  // pattern nor attributes filter them here.
  if (!WithRetry([&] { return RequestListing(path, "*", 0, listing, code); })) return false;
  entries.reserve(listing->Entries.size());
  TTopfieldSearchRec rec;
  for (std::size_t i = 0; i < listing->Entries.size(); ++i) {
    const std::string name = EntryName(listing->Entries[i]);
    // Added before the conversion, so an entry with an unreadable time stamp still appears with
    // its name and attributes.
    TListedEntry& listed = entries.emplace_back();
    listed.Name = name;
    listed.Attr = EntryBits(*library_, listing->Entries[i], name);
    // A search that reaches an entry whose time stamp cannot be converted raises; so does a
    // lookup in the listing.
    try {
      FillRecord(rec, *listing, i, name, listed.Attr);
      listed.Size = static_cast<uint64_t>(rec.Size);
      listed.Time = rec.Time;
    } catch (const EConvertError& error) {
      listed.NoteUnreadable(error.what());
    }
  }
  return true;
}

// A pattern error also ends the search as kNoMatch. The record keeps the last match when nothing
// follows it.
uint32_t TTopfieldReceiver::FindNext(TTopfieldSearchRec& rec) {
  if (!rec.FindHandle) return FindResult::kNoMatch;
  const uint32_t result = FindMatch(rec, rec.FindHandle.Index + 1);
  return result == FindResult::kFound ? result : FindResult::kNoMatch;
}

void TTopfieldReceiver::FindClose(TTopfieldSearchRec& rec) {
  rec = TTopfieldSearchRec{};
}

// Looks for the next match from the given entry of the record's listing on; fills the record
// when one is found.
uint32_t TTopfieldReceiver::FindMatch(TTopfieldSearchRec& rec, std::size_t from) {
  const std::shared_ptr<TListing> listing = rec.FindHandle.Listing;
  const TFileSearchInfo& info = listing->Info;
  for (std::size_t i = from; i < listing->Entries.size(); ++i) {
    const TEntryBytes& entry = listing->Entries[i];
    const std::string name = EntryName(entry);
    uint32_t bits = library_->Get32bit(entry.data() + kEntryAttributeOffset) >> 24;
    // Files and folders are matched with different patterns; ".." counts as a folder whatever its
    // type byte says.
    const std::string* pattern = &info.Pattern;
    if (entry[kEntryTypeOffset] == kEntryFolder) {
      bits |= FileAttr::kDirectory;
      pattern = &info.DirPattern;
    }
    if (name == "..") {
      bits = FileAttr::kDirectory;
      pattern = &info.DirPattern;
    }
    bool matches = false;
    try {
      matches = MatchWildcard(name, *pattern);
    } catch (const std::exception&) {
      // A pattern that cannot be evaluated ends the search at once, rather than passing for an
      // entry that does not match.
      return FindResult::kPatternError;
    }
    if (!matches || (bits & info.ExcludeAttr) != 0) continue;
    FillRecord(rec, *listing, i, name, bits);
    return FindResult::kFound;
  }
  return FindResult::kNoMatch;
}

// Everything that can fail to convert comes before the first write to rec, so an EConvertError
// leaves the previous contents whole. Only the handle's index is set here; its listing must
// already be the caller's.
void TTopfieldReceiver::FillRecord(TTopfieldSearchRec& rec, const TListing& listing,
                                   std::size_t index, const std::string& name, uint32_t bits) {
  const TEntryBytes& entry = listing.Entries[index];
  int32_t time = 0;
  int32_t weekDay = 1;
  int64_t size = 0;
  // The parent entry's own stamp and size are not read: it gets the current local time and size 0.
  if (name == "..") {
    const std::tm now = LocalNow();
    // tm_sec may be 60 in a leap second, hence the cap at 59.
    time = PackFatTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min,
                       std::min(now.tm_sec, 59));
  } else {
    const uint16_t mjd = library_->Get16bit(entry.data() + kEntryMjdOffset);
    uint16_t year = 0;
    uint8_t month = 0, day = 0, weekday = 0;
    if (!library_->ExtractMjd(mjd, year, month, day, weekday))
      throw EConvertError("The USB library cannot convert dates");
    weekDay = weekday + 1;
    // An entry without a date keeps time 0, but its day number has still gone through ExtractMjd,
    // whose failure raises even then.
    if (!HasNoDate(mjd, entry))
      time = PackFatTime(year, month, day, entry[kEntryHourOffset], entry[kEntryMinuteOffset],
                         entry[kEntrySecondOffset]);
    // The size is stored as two 32-bit halves, high one first: 1 and 0 make 4294967296. The cast
    // must come before the shift, which would otherwise be done in 32 bits.
    size = static_cast<int64_t>(
        (static_cast<uint64_t>(library_->Get32bit(entry.data() + kEntrySizeOffset)) << 32) |
        library_->Get32bit(entry.data() + kEntrySizeOffset + 4));
  }
  rec.Time = time;
  rec.WeekDay = weekDay;
  rec.Size = size;
  rec.Attr = static_cast<int32_t>(bits);
  // The receiver's bytes, as a later request must name the entry; the log and the screen show
  // its control bytes as tokens.
  rec.Name = name;
  rec.ExcludeAttr = static_cast<int32_t>(listing.Info.ExcludeAttr);
  // FindNext resumes at the entry after this index.
  rec.FindHandle.Index = index;
}
