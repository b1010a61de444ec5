#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading the output of the FTP command LIST, in the Unix ("ls -l") and DOS styles servers use.

struct TListingEntry {
  std::string Name;
  bool IsFolder = false;
  // For a plain file whose line gives its size; a link's line gives the link's own size.
  std::optional<std::uint64_t> Size;
};

// One line of a listing; nothing for lines that name no entry ("total 12", blank, garbled) and
// for names no folder entry can have or no command can carry (empty, holding "/", a NUL, a
// carriage return or a line feed). The name is kept byte for byte; only messages and the log
// show its control bytes as tokens.
std::optional<TListingEntry> ParseListingLine(std::string_view line);

// The file sizes a listing gives, held compactly: the names in one block of text, an index sorted
// by name. A file whose line gives no size, or whose name is listed more than once (it is not
// known which is meant), has none here.
class TFileSizes {
 public:
  // While the listing is read: a file, with the size its line gives or none.
  void Add(std::string_view name, std::optional<std::uint64_t> size);
  // Once it is read: sorts the index and drops what has no size.
  void Seal();
  std::optional<std::uint64_t> Of(std::string_view name) const;
  std::size_t Count() const { return index_.size(); }
  template <class TVisit>
  void ForEach(TVisit visit) const {
    for (const TEntry& entry : index_) visit(NameOf(entry), entry.Size);
  }

 private:
  struct TEntry {
    std::uint64_t Size;
    std::uint32_t Offset;
    std::uint32_t Length;
  };
  std::string_view NameOf(const TEntry& entry) const;

  std::string names_;
  std::vector<TEntry> index_;
};

// A listing read as it arrives, a block at a time, with only the line under way held as text:
// each line is turned into its entry as soon as it is whole.
class TListingReader {
 public:
  // The next bytes of the listing; a line may be cut anywhere between two calls.
  void Feed(std::string_view bytes);
  // The end of the listing, whose last line need not end with a line break.
  void Finish();
  // The "D: {name}" and "F: {name}" lines, without folders whose names begin with ".", sorted
  // without regard to letter case (then by byte value, so the order is fixed). Once, after Finish.
  std::vector<std::string> TakeLines();
  // The file sizes of the listing. Once, after Finish.
  TFileSizes TakeSizes();

 private:
  void Line(std::string_view line);

  std::string partial_;
  std::vector<std::string> lines_;
  TFileSizes sizes_;
};

// A whole listing as TListingReader gives it.
std::vector<std::string> ListingLines(std::string_view listing);

// The size of each file of a whole listing, as TFileSizes holds them.
std::map<std::string, std::uint64_t> ListedFileSizes(std::string_view listing);
