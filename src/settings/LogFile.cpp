#include "settings/LogFile.h"

#include <algorithm>
#include <iostream>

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

void SaveLogFile(const std::string& folder) {
  const std::string title = MainForm->Title->Caption();
  const std::string path = LocalFolder(folder) + TitleForFileName(title) + "_log.txt";
  std::string error;
  if (!WriteFileReplacing(path, LogContent(title), error))
    std::cerr << "Stowmaster: the log file was not written: " << error << "\n";
}
