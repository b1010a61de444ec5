/*
 * Looks up a command word by testing files, without starting any. A word with "/" is tested
 * directly, others are joined to each search folder in turn, and the first executable match is
 * returned. Along the way it notes files that exist but may not be run, to choose the reason.
 */
#include "toolkit/ProgramSearch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Folders often carry the execute bit too, so the file type is tested first.
bool IsExecutable(const std::string& path) {
  return IsRegularFile(path) && access(path.c_str(), X_OK) == 0;
}

std::string SearchPath() {
  const char* path = std::getenv("PATH");
  if (path != nullptr) return path;
  // confstr() counts the closing null in its size; returning through c_str() drops it again.
  std::string fallback(confstr(_CS_PATH, nullptr, 0), '\0');
  if (!fallback.empty()) confstr(_CS_PATH, fallback.data(), fallback.size());
  return fallback.c_str();
}

std::string Absolute(const std::string& path) {
  std::error_code ignored;
  const auto absolute = std::filesystem::absolute(path, ignored);
  return absolute.empty() ? path : absolute.lexically_normal().string();
}

}  // namespace

std::string FindProgram(const std::string& word, std::string& reason) {
  reason.clear();
  if (word.empty()) {
    reason = "not found";
    return {};
  }
  if (word.find('/') != std::string::npos) {
    if (IsExecutable(word)) return Absolute(word);
    reason = IsRegularFile(word) ? "permission denied" : "not found";
    return {};
  }
  bool unusable = false;
  std::istringstream folders(SearchPath());
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + word;
    if (IsExecutable(candidate)) return Absolute(candidate);
    // Such a file does not end the search: a later folder may still hold a usable one.
    unusable = unusable || IsRegularFile(candidate);
  }
  reason = unusable ? "permission denied" : "not found";
  return {};
}
