/*
 * Tells a path's side from its first characters and cuts it at its last separator, a backslash on
 * the receiver. The one-argument forms read the side from the text; a caller that has already
 * settled it passes it to LastSeparator.
 */
#include "receiver/CopyPaths.h"

#include "toolkit/LocalFiles.h"
#include "util/TextRoutines.h"

bool IsReceiverSide(const std::string& path) {
  return !path.empty() && path.front() == '#';
}

bool IsRoutedToReceiver(const std::string& path) {
  return StartsWith(path, "#:\\");
}

std::size_t LastSeparator(const std::string& path) {
  return LastSeparator(path, IsReceiverSide(path));
}

std::size_t LastSeparator(const std::string& path, bool receiverSide) {
  return receiverSide ? path.rfind('\\') : LastLocalSeparator(path);
}

bool EndsWithSeparator(const std::string& path) {
  return !path.empty() && LastSeparator(path) == path.size() - 1;
}

std::string NameOf(const std::string& path) {
  const std::size_t cut = LastSeparator(path);
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string FolderOf(const std::string& path) {
  const std::size_t cut = LastSeparator(path);
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

bool IsSafeNameForLocalFolder(const std::string& name) {
  // Empty, "." and ".." name no file inside the folder, and a slash would lead into another one.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}
