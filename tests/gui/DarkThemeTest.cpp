// A dark desktop theme: a control with no colour of the package's is drawn in the theme's
// colours, one with a colour of the package's in the model's, so that every text stays legible.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <memory>

#include "Contrast.h"
#include "DarkPalette.h"
#include "app/MainWindow.h"
#include "app/RunState.h"
#include "gui/ControlWidgets.h"
#include "gui/GuiFrontEnd.h"
#include "gui/LinkTextView.h"
#include "gui/QtEventLoop.h"
#include "gui/WindowWidget.h"
#include "script/ScriptDirectives.h"
#include "settings/RunDefaults.h"
#include "toolkit/TextMetrics.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"

namespace {
QColor PaneText(TLinkTextView* pane) {
  QTextCursor cursor(pane->document());
  cursor.setPosition(1);
  return cursor.charFormat().foreground().color();
}
}  // namespace

class DarkThemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = QApplication::palette();
    QApplication::setPalette(DarkPalette());
    SetLoop(&loop);
    ClearRunState();
    UseQtFontMetrics();
    form = CreateMainWindow();
  }
  void TearDown() override {
    widgets.reset();
    form.reset();
    ResetTextMeasure();
    QApplication::setPalette(saved);
    SetLoop(nullptr);
  }
  // The window on show, then the script's colour lines as the run reads them, then the FTP
  // screen's fields and a message.
  void Draw(const std::vector<std::string>& script) {
    widgets = std::make_unique<TControlWidgets>(*form);
    widgets->Window().show();
    ResetRunState();
    for (const std::string& line : script) {
      bool error = false;
      ASSERT_EQ(ApplyDirective(line, error), TDirectiveResult::Applied) << line;
    }
    form->FtpSettings->Show();
    form->ContinueButton->Show();
    form->ProgressPanel->Show();
    form->ProgressLabel1->Show();
    form->ProgressLabel1->AddLine("Copying the guide");
  }
  template <class T>
  T* Widget(const char* name) {
    return widgets->Window().findChild<T*>(name);
  }
  // A widget's text on its own background, or on the window's where it has none.
  void ExpectLegible(QWidget* widget, QPalette::ColorRole text, QPalette::ColorRole background) {
    const QColor ink = widget->palette().color(text);
    const QColor paper = widget->autoFillBackground() || background != QPalette::Window
                             ? widget->palette().color(background)
                             : widgets->Window().palette().color(QPalette::Window);
    EXPECT_GE(Contrast(ink, paper), 4.5)
        << widget->objectName().toStdString() << ": " << ink.name().toStdString() << " on "
        << paper.name().toStdString();
  }

  QPalette saved;
  TQtEventLoop loop;
  std::unique_ptr<TMainForm> form;
  std::unique_ptr<TControlWidgets> widgets;
};

TEST_F(DarkThemeTest, WithoutThePackagesColoursEverythingIsInTheThemesColours) {
  Draw({});
  const QPalette dark = DarkPalette();
  EXPECT_EQ(widgets->Window().palette().color(QPalette::Window), dark.color(QPalette::Window));
  auto* title = Widget<QLabel>("Title");
  EXPECT_EQ(title->palette().color(QPalette::WindowText), dark.color(QPalette::WindowText));
  auto* pane = Widget<TLinkTextView>("ProgressLabel1");
  EXPECT_EQ(PaneText(pane), dark.color(QPalette::WindowText));
  EXPECT_EQ(pane->palette().color(QPalette::Base), dark.color(QPalette::Window));
  for (const char* name : {"IPA1", "ServerName", "Password"}) {
    auto* field = Widget<QLineEdit>(name);
    EXPECT_EQ(field->palette().color(QPalette::Text), dark.color(QPalette::Text)) << name;
    EXPECT_EQ(field->palette().color(QPalette::Base), dark.color(QPalette::Base)) << name;
  }
  ExpectLegible(Widget<QLabel>("Label7"), QPalette::WindowText, QPalette::Window);
  ExpectLegible(Widget<QWidget>("FtpSettings"), QPalette::WindowText, QPalette::Window);
  ExpectLegible(Widget<QPushButton>("ContinueButton"), QPalette::ButtonText, QPalette::Button);
}

// Where the package gives a control one colour, the control keeps the look its author saw:
// the other colour is the classic theme's, never the dark theme's.
TEST_F(DarkThemeTest, AControlWithOneColourOfThePackagesKeepsTheClassicPair) {
  Draw({"Background=RGB(232,238,247)", "ProgressText=RGB(128,0,0)"});
  EXPECT_EQ(widgets->Window().palette().color(QPalette::Window), QColor(232, 238, 247));
  auto* title = Widget<QLabel>("Title");
  EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(Qt::black))
      << "the title's text on the package's background is the classic black";
  auto* pane = Widget<TLinkTextView>("ProgressLabel1");
  EXPECT_EQ(PaneText(pane), QColor(128, 0, 0));
  EXPECT_EQ(pane->palette().color(QPalette::Base), QColor(232, 238, 247));
  // The FTP labels take the progress text colour on the package's window colour.
  for (const char* name : {"Label2", "Label7", "FtpSettings"})
    ExpectLegible(Widget<QWidget>(name), QPalette::WindowText, QPalette::Window);
  // Fields and buttons have no colour of the package's: the theme draws them whole.
  ExpectLegible(Widget<QLineEdit>("IPA1"), QPalette::Text, QPalette::Base);
  ExpectLegible(Widget<QPushButton>("ContinueButton"), QPalette::ButtonText, QPalette::Button);
}

TEST_F(DarkThemeTest, ALinkInAPaneOfTheThemesColoursTakesTheThemesLinkColour) {
  Draw({});
  ShowProgressMsg("See http://example.org", true, -1);
  auto* pane = Widget<TLinkTextView>("ProgressLabel1");
  QTextCursor cursor(pane->document());
  cursor.setPosition(8);
  EXPECT_EQ(cursor.charFormat().foreground().color(), DarkPalette().color(QPalette::Link));
}
