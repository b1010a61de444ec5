#include "settings/LogFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "receiver/ReceiverRunState.h"
#include "settings/FallbackFolders.h"
#include "settings/ReplacingWrite.h"
#include "toolkit/Clock.h"
#include "ui/DisplayRunState.h"
#include "ui/MainForm.h"
#include "util/TextRoutines.h"

namespace {

// Scripts name the log folder with "\" for Windows users; here the separator is "/".
std::string LocalFolder(const std::string& folder) {
  std::string local = Trim(folder);
  std::replace(local.begin(), local.end(), '\\', '/');
  if (!local.empty() && local.back() != '/') local += '/';
  return local;
}

// The title comes from the script; a "/" in it would reach into another folder, so the file
// name holds "_" in its place (and in place of a NUL, which no file name can hold).
std::string TitleForFileName(std::string title) {
  std::replace(title.begin(), title.end(), '/', '_');
  std::replace(title.begin(), title.end(), '\0', '_');
  return title;
}

std::string LogContent(const std::string& title) {
  const std::tm now = LocalNow();
  std::string content = "Log file for installation of " + title + "\r\n";
  content += ShortDateText(now) + " @ " + LongTimeText(now) + "\r\n";
  content += "\r\n";
  for (int i = 0; i < DisplayRun.LogLineCount; ++i) content += DisplayRun.LogLines[i] + "\r\n";
  return content;
}

}  // namespace

std::string LogFileProblem(const std::string& folder) {
  const std::string local = LocalFolder(folder);
  const std::string where = local.empty() ? "." : local;
  std::error_code ec;
  if (!std::filesystem::is_directory(where, ec)) return "the folder " + where + " does not exist";
  if (access(where.c_str(), W_OK | X_OK) != 0)
    return "the folder " + where + " cannot be written: " + std::strerror(errno);
  return "";
}

namespace {
// An unpacked archive goes with the run, so its log goes to the user's folder for the archive:
// a folder in the package (the default, or a relative "SaveLog to:") becomes the same folder
// under it, made when needed; a name that would climb out of it stays in it.
std::string ArchiveLogFolder(const std::string& local) {
  const std::string state = FallbackStateFolder(ReceiverRun.AppDir);
  if (state.empty()) return local;
  std::filesystem::path inside(local);
  if (inside.is_absolute()) {
    const std::filesystem::path appDir(ReceiverRun.AppDir);
    const auto relative = inside.lexically_normal().lexically_relative(appDir.lexically_normal());
    if (relative.empty() || *relative.begin() == "..") return local;  // outside the package
    inside = relative;
  }
  inside = inside.lexically_normal();
  if (inside.empty() || inside == "." || inside == "./" || *inside.begin() == "..") return state;
  const std::filesystem::path folder = std::filesystem::path(state) / inside;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::string text = folder.string();
  if (text.back() != '/') text += '/';
  return text;
}
}  // namespace

std::string LogFolderInUse(const std::string& folder) {
  const std::string local = LocalFolder(folder);
  if (IsUnpackedArchive(ReceiverRun.AppDir)) {
    const std::string moved = ArchiveLogFolder(local);
    if (moved != local) return moved;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(local.empty() ? "." : local, ec) || FolderTakesFiles(local))
    return folder;
  const std::string fallback = FallbackStateFolder(ReceiverRun.AppDir);
  return fallback.empty() ? folder : fallback;
}

void SaveLogFile(const std::string& folder) {
  const std::string title = MainForm->Title->Caption();
  const std::string path = LocalFolder(folder) + TitleForFileName(title) + "_log.txt";
  std::string error;
  if (!WriteFileReplacing(path, LogContent(title), error))
    std::cerr << "Stowmaster: the log file was not written: " << error << "\n";
}
