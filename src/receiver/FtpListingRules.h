#pragma once
#include <functional>
#include <memory>
#include <string>

#include "receiver/ListingRules.h"

class TToppyFTP;

// The FTP link's way with a listing: a name is the server's, compared byte for byte, and the
// files a pattern matches are those whose names could be used as local file names. Folders are
// listed through the link that link() gives at the time.
std::unique_ptr<TListingRules> MakeFtpListingRules(std::function<TToppyFTP&()> link);

// The names that the listing the statement holds of an upload's folder shows, as the FTP link
// is told them before an upload (TToppyFTP::KnowTakenNames); no folder is listed for it.
std::function<bool(const std::string& ftpPath)> HeldTakenNames(TListingRules& rules);
