#include "settings/OutcomeFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ui/ArrangeWindow.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"
#include "util/TextRoutines.h"

namespace {

namespace fs = std::filesystem;

// Scripts name files with "\" for Windows users, and packages are put together on systems that
// ignore letter case: a name that does not exist as written is looked up part by part without
// regard to case.
fs::path FindLocalFile(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  const fs::path written(name);
  std::error_code error;
  if (fs::exists(written, error)) return written;
  fs::path found = written.is_absolute() ? written.root_path() : fs::path(".");
  for (const fs::path& part : written.relative_path()) {
    fs::path match;
    for (const auto& entry : fs::directory_iterator(found, error)) {
      if (SameTextIgnoringCase(entry.path().filename().string(), part.string())) {
        match = entry.path();
        break;
      }
    }
    if (match.empty()) return written;
    found = match;
  }
  return found;
}

bool ReadLines(const fs::path& path, std::vector<std::string>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return !in.bad();
}

}  // namespace

void ShowTextFile(const std::string& fileName) {
  const fs::path path = FindLocalFile(fileName);
  std::error_code error;
  if (fileName.empty() || !fs::is_regular_file(path, error)) return;
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) return;

  TMainForm& f = *MainForm;
  ArrangeWindow(f);
  f.ProgressPanel->Hide();
  f.Memo->Clear();
  // The pane counts a line break as two positions; the copy that the links are found in
  // follows the same model.
  std::string whole;
  for (const std::string& line : lines) {
    f.Memo->AddLine(line);
    whole += line + "\r\n";
  }
  f.Memo->VerticalScrollBar = true;
  f.memoPanel->Show();
  f.Memo->Show();
  MarkLinks(*f.Memo, whole, 0, "http");
  MarkLinks(*f.Memo, whole, 0, "mailto:");
}
