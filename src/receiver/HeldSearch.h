#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "receiver/ListingRules.h"

// The facade's searches answered from the listing the current statement holds of a folder, by
// the link's own rules (TListingRules). Nothing when no listing applies (outside a statement,
// or the folder could not be listed): the link is then asked as it always is.

std::optional<bool> HeldFolderTest(TListingRules& rules, const std::string& path);
std::optional<bool> HeldFileTest(TListingRules& rules, const std::string& path);
// The names of the plain files that match the pattern of the path's last part, in order, at
// most limit of them, as the link's own search gives them.
std::optional<std::vector<std::string>> HeldMatchingFiles(TListingRules& rules,
                                                          const std::string& pattern,
                                                          std::size_t limit);
// What the held listing of its folder says of a name an upload writes; nothing outside a
// statement. The lookup lists a folder that is not held yet, and may be used until the upload
// has started.
TEntryLookup HeldUploadEntries(TListingRules& rules);
// Whether the listing held of the path's folder shows an entry of exactly its name; never lists.
bool HeldListingShows(TListingRules& rules, const std::string& path);

// The size of the file the link's search finds first for the path, from the held listing of its
// folder; nothing outside a statement or when no such file is listed.
std::optional<uint64_t> HeldFileSize(TListingRules& rules, const std::string& path);

// A copy to this receiver path ended well: the held listing of its folder shows the file.
void NoteCopiedTo(const std::string& receiverPath);
// Something at this receiver path changed, or may have: its folder is listed afresh next time.
void ForgetFolderOf(const std::string& receiverPath);
