#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// One entry of a receiver folder as a link listed it. A folder may hold a few hundred thousand
// entries, so what only a few of them have besides their name is held apart.
struct TListedEntry {
  struct TNotes {
    std::string ShownName;   // when the shown name is not Name itself
    std::string Unreadable;  // why a search that reaches this entry fails
  };

  std::string Name;   // as the receiver sent it: what names and patterns are matched against
  uint32_t Attr = 0;  // attribute bits; a folder (and "..") carries 0x10
  std::shared_ptr<const TNotes> Notes;  // none for most entries

  bool IsFolder() const { return (Attr & 0x10) != 0; }
  // As the program writes it in paths, the log and on the screen.
  const std::string& Shown() const {
    return Notes && !Notes->ShownName.empty() ? Notes->ShownName : Name;
  }
  // Empty when a search that reaches this entry does not fail.
  const std::string& Unreadable() const {
    static const std::string kReadable;
    return Notes ? Notes->Unreadable : kReadable;
  }
  // Keeps the shown name and the failure, when the entry has either.
  void Note(std::string shownName, std::string unreadable) {
    if (shownName == Name) shownName.clear();
    if (shownName.empty() && unreadable.empty()) return;
    Notes = std::make_shared<const TNotes>(TNotes{std::move(shownName), std::move(unreadable)});
  }
};

// What the listing a statement holds says of a name in an upload's folder. Unknown: the upload
// looks for itself, in a fresh listing.
enum class TKnownTarget { kUnknown, kAbsent, kFile, kFolder };
// Tells what is known of a receiver path in the component's own form (\ProgramFiles\A.tap).
using TEntryLookup = std::function<TKnownTarget(const std::string& internalPath)>;
