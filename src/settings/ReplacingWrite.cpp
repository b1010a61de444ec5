#include "settings/ReplacingWrite.h"

#include <cstring>
#include <optional>

#include "settings/FallbackFolders.h"
#include "toolkit/LocalHandles.h"
#include "toolkit/ReplacingFile.h"

bool WriteFileReplacing(const std::string& path, const std::string& content, std::string& error) {
  // In Stowmaster's own folders of the user the file is written through the folder's descriptor,
  // reached from the base folder with no link followed.
  const std::string base = FallbackBaseOf(path);
  std::optional<TLocalSpot> spot;
  if (!base.empty()) {
    spot = OpenLocalTargetBeneath(path, base);
    if (!spot) {
      error = "Cannot write " + path + ": a link or a missing folder stands on its way";
      return false;
    }
  }
  int failure = 0;
  if (!WriteWholeFileReplacing(spot ? spot->Path() : path, content, failure)) {
    error = "Cannot write " + path + ": " + std::strerror(failure);
    return false;
  }
  error.clear();
  return true;
}
