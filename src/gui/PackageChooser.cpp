/*
 * Shows a folder chooser and, once a folder is chosen, stores it for the next time before handing
 * it on as the package folder. StartFolder reads the single line that Remember writes, and both
 * get its place from MemoryFile. Cancelling changes neither.
 */
#include "gui/PackageChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/MenuStart.h"
#include "settings/ReplacingWrite.h"

namespace {
// The last folder chosen, kept in the user's own configuration folder.
std::filesystem::path MemoryFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // Only an absolute path counts; an unset, empty or relative value falls back to .config under
  // the home folder.
  const std::filesystem::path base = config != nullptr && config[0] == '/'
                                         ? std::filesystem::path(config)
                                         : std::filesystem::path(home ? home : "") / ".config";
  return base / "stowmaster" / "last-package-folder";
}

QString StartFolder() {
  std::ifstream in(MemoryFile());
  std::string last;
  std::getline(in, last);
  // A missing file leaves the text empty, which needs its own test because an empty QDir means the
  // current folder, and that exists.
  if (!last.empty() && QDir(QString::fromStdString(last)).exists())
    return QString::fromStdString(last);
  const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (!downloads.isEmpty() && QDir(downloads).exists()) return downloads;
  return QDir::homePath();
}

void Remember(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(MemoryFile().parent_path(), ec);
  std::string error;
  // Only a convenience: a folder that cannot be remembered is asked for again next time.
  WriteFileReplacing(MemoryFile().string(), folder + "\n", error);
}
}  // namespace

bool ChoosePackageFolder() {
  const QString chosen = QFileDialog::getExistingDirectory(
      nullptr, "Stowmaster: choose the package folder", StartFolder());
  if (chosen.isEmpty()) return false;
  Remember(chosen.toStdString());
  UsePackageFolder(chosen.toStdString());
  return true;
}
