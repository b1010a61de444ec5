// The menu start's package chooser: a file dialog for "Stowmaster.cfg or *.zip", in any letter
// case; a .zip chosen is the package archive, a script its folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "ScratchFolder.h"
#include "app/ArchivePackage.h"
#include "app/Program.h"
#include "gui/PackageChooser.h"

namespace fs = std::filesystem;

// ChoosePackageFolder blocks while its dialog is open, so each half queues a zero-delay timer
// first; the callback runs inside the dialog's own event loop, finds it as the active modal widget
// and picks the file.
TEST(PackageChooser, AZipChosenIsTheArchiveAndAScriptChosenNamesItsFolder) {
  ScratchFolder config, downloads;
  const char* had = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer from getenv; afterwards had only tells an
  // unset variable from an empty one.
  const std::string before = had != nullptr ? had : "";
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  const fs::path zip = downloads.Write("Channel Guide.ZIP", "PK");
  const fs::path script = downloads.Write("Guide/stowmaster.cfg", "Title: x\r\n");

  QStringList listed;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    listed = dialog->nameFilters();
    dialog->selectFile(QString::fromStdString(zip.string()));
    // Queued, so the dialog closes only after this callback has returned.
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  ASSERT_TRUE(ChoosePackageFolder());
  ASSERT_EQ(listed.size(), 1);
  EXPECT_TRUE(listed.front().startsWith("Stowmaster.cfg or *.zip")) << listed.front().toStdString();
  EXPECT_EQ(ProgramArchive(), zip.string());

  // Clears the archive left by the first choice, so that the empty value expected below can't be
  // confused with it.
  SetProgramArchive("");
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QString::fromStdString(script.string()));
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  ASSERT_TRUE(ChoosePackageFolder());
  EXPECT_EQ(ProgramArchive(), "");
  // The program path is the chosen script without its extension: Guide/stowmaster.cfg gives
  // Guide/stowmaster.
  EXPECT_EQ(ProgramPath(), (downloads.Path() / "Guide/stowmaster").string());
  if (had != nullptr)
    setenv("XDG_CONFIG_HOME", before.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}
