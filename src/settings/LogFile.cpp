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

std::string LogFolderInUse(const std::string& folder) {
  const std::string local = LocalFolder(folder);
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
