/*
 * Joins the toolkit's window model to Qt for one run. The QApplication comes first, since the
 * dialogs, fonts and screen queries need it. The package must then be claimed before the model is
 * built. Event loop, text measure and screen size are set before the form exists, and the widgets
 * are bound to the finished form.
 */
#include "gui/GuiFrontEnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <iostream>

#include "app/MainWindow.h"
#include "app/MenuStart.h"
#include "app/PackageLock.h"
#include "app/Program.h"
#include "app/ProgramLocale.h"
#include "gui/ControlWidgets.h"
#include "gui/DisplayProbe.h"
#include "gui/OutsideEndings.h"
#include "gui/PackageChooser.h"
#include "gui/QtEventLoop.h"
#include "gui/QtText.h"
#include "gui/WindowWidget.h"
#include "toolkit/Form.h"
#include "toolkit/TextMetrics.h"
#include "ui/MainForm.h"

namespace {
QFont QtFontOf(const TFontSpec& wanted) {
  QFont font(FamilyOf(wanted.Name));
  // Qt takes only pixel sizes above zero, so a height of 0 or -12 becomes 1.
  font.setPixelSize(std::max(1, wanted.PixelHeight));
  font.setBold(wanted.Bold);
  return font;
}

// Without a primary screen the model's screen size stays as it was.
void UseScreenSize() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    Screen().Width = screen->geometry().width();
    Screen().Height = screen->geometry().height();
  }
}
}  // namespace

void UseQtFontMetrics() {
  UseSubstituteFonts();
  // Labels that size themselves get the room their text really takes in the drawn font.
  SetTextMeasure(
      [](const std::string& text, const TFontSpec& wanted) {
        // A text 40 pixels wide measures 46.
        return QFontMetrics(QtFontOf(wanted)).horizontalAdvance(ToQt(text)) + 6;
      },
      [](const TFontSpec& wanted) { return QFontMetrics(QtFontOf(wanted)).height() + 2; });
}

int RunWindow(const TProgramOptions& options, int argc, char** argv) {
  QApplication application(argc, argv);
  ReleaseDisplayCheck();
  // The toolkit has set the user's whole locale; the program's own rule holds again.
  UseProgramLocale();
  QApplication::setApplicationName("Stowmaster");
  if (IsMenuStart(options) && !ChoosePackageFolder()) return 2;
  std::string refusal;
  const TPackageClaim claim = ClaimProgramPackage(refusal);
  if (claim != TPackageClaim::Claimed) {
    // Only a refusal also goes to stderr; either way the message box shows and the status is 2.
    if (claim == TPackageClaim::Refused) std::cerr << refusal << "\n";
    QMessageBox::critical(nullptr, "Stowmaster", ToQt(refusal));
    return 2;
  }
  TQtEventLoop loop;
  SetLoop(&loop);
  UseQtFontMetrics();
  UseScreenSize();

  auto form = CreateMainWindow();
  TOutsideEndings endings;
  TControlWidgets widgets(*form);
  widgets.Window().show();
  // The window manager's frame can be measured only once the window is shown.
  widgets.Window().MeasureFrame();
  const int status = RunMainWindow();
  // The widgets, endings and form are destroyed after this, in that order, with no loop set.
  SetLoop(nullptr);
  return status;
}
