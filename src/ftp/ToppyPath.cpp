/*
 * Splits and joins receiver paths purely as text. The receiver functions look for "\" alone, so a
 * path written with "/" has to pass through UseBackslashes first. FtpFolderOf builds on
 * ReceiverFolderPart, and its result fits FtpPathIn.
 */
#include "ftp/ToppyPath.h"

#include <algorithm>

#include "util/TextRoutines.h"

namespace {
const std::string kRootMarker = "#:";
}

std::string UseBackslashes(const std::string& path) {
  std::string result = path;
  std::replace(result.begin(), result.end(), '/', '\\');
  return result;
}

std::string ReceiverLeafName(const std::string& path) {
  const std::size_t slash = path.rfind('\\');
  if (slash != std::string::npos) return path.substr(slash + 1);
  return StartsWith(path, kRootMarker) ? path.substr(kRootMarker.size()) : path;
}

std::string ReceiverFolderPart(const std::string& path) {
  const std::size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return "";
  // In #:\ProgramFiles the last "\" is at index 2, the marker's length. Cutting there would leave
  // "#:", which FtpFolderOf would turn into an empty string instead of "/".
  if (slash == kRootMarker.size() && StartsWith(path, kRootMarker)) return kRootMarker + "\\";
  return path.substr(0, slash);
}

std::string FtpFolderOf(const std::string& path) {
  std::string folder = ReceiverFolderPart(path);
  if (StartsWith(folder, kRootMarker)) folder.erase(0, kRootMarker.size());
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder;
}

std::string FtpPathIn(const std::string& ftpFolder, const std::string& name) {
  if (!ftpFolder.empty() && ftpFolder.back() == '/') return ftpFolder + name;
  return ftpFolder + "/" + name;
}

std::string LocalLeafName(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsSafeLocalName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Without the cast, bytes above 127 would be negative where char is signed, and accented names
  // would be refused as control characters.
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32;
  });
}
