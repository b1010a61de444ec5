#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "usb/ListedEntry.h"

class TUsbLinkOps;
class TToppyFTP;

// The facade's searches answered from the listing the current statement holds of a folder, by
// each link's own rules: over USB a name is matched as the component's search matches it, over
// FTP a listing line is compared exactly. Nothing when no listing applies (outside a statement,
// or the folder could not be listed): the link is then asked as it always is.

std::optional<bool> HeldFolderTest(TUsbLinkOps& usb, const std::string& path);
std::optional<bool> HeldFolderTest(TToppyFTP& ftp, const std::string& path);
std::optional<bool> HeldFileTest(TUsbLinkOps& usb, const std::string& path);
std::optional<bool> HeldFileTest(TToppyFTP& ftp, const std::string& path);
// The names of the plain files that match the pattern of the path's last part, in order, at
// most limit of them, as FindFiles and MatchingFiles give them.
std::optional<std::vector<std::string>> HeldMatchingFiles(TUsbLinkOps& usb,
                                                          const std::string& pattern,
                                                          std::size_t limit);
std::optional<std::vector<std::string>> HeldMatchingFiles(TToppyFTP& ftp,
                                                          const std::string& pattern);
// What the held listing of its folder says of a name an upload writes; nothing outside a
// statement. The lookup lists a folder that is not held yet, and may be used until the upload
// has started.
TEntryLookup HeldUploadEntries(TUsbLinkOps& usb);

// The size of the file the component's search finds first for the path, from the held listing
// of its folder; nothing outside a statement or when no such file is listed.
std::optional<uint64_t> HeldFileSize(TUsbLinkOps& usb, const std::string& path);

// A copy to this receiver path ended well: the held listing of its folder shows the file.
void NoteCopiedTo(const std::string& receiverPath);
// Something at this receiver path changed, or may have: its folder is listed afresh next time.
void ForgetFolderOf(const std::string& receiverPath);
