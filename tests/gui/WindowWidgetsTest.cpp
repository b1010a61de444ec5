/*
 * Builds the main form and the Qt widgets that present it, then checks the link between them in
 * both directions. Changes to the form and progress messages are looked up in widgets found by
 * object name, while simulated mouse and key events are checked by their effect on the form's
 * handlers and the run state. The tests call processEvents after changing the form, so that
 * pending events are handled before the widgets are examined. Shell requests are recorded instead
 * of launched, which makes an opened link an entry in a list.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <memory>

#include "app/MainWindow.h"
#include "app/RunState.h"
#include "gui/ControlWidgets.h"
#include "gui/GuiFrontEnd.h"
#include "gui/LinkTextView.h"
#include "gui/QtEventLoop.h"
#include "gui/WindowWidget.h"
#include "settings/RunDefaults.h"
#include "toolkit/Shell.h"
#include "toolkit/TextMetrics.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"

class WindowWidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLoop(&loop);
    ClearRunState();
    // The launcher captures this fixture, so TearDown has to reset it before the fixture is
    // destroyed.
    SetShellLauncher([this](const TShellRequest& request) {
      opened.push_back(request.File);
      return 42;
    });
    UseQtFontMetrics();
    form = CreateMainWindow();
    widgets = std::make_unique<TControlWidgets>(*form);
    widgets->Window().show();
    ResetRunState();
  }
  // The widgets go before the form they were built on, and the loop is unregistered while the
  // fixture's loop object still exists.
  void TearDown() override {
    widgets.reset();
    form.reset();
    ResetShellLauncher();
    ResetTextMeasure();
    SetLoop(nullptr);
  }
  template <class T>
  T* Widget(const char* name) {
    // Gives null when no child has both this name and this type, so a test checks the result
    // before using it.
    return widgets->Window().findChild<T*>(name);
  }
  // The centre of the character at a model position of a pane.
  QPoint PointOf(TLinkTextView* view, int qtPosition) {
    // Takes the caret position before and after the character and halves the distance: carets at x
    // 40 and 48 give 44. Both must be on the same line, and the point is in the viewport's
    // coordinates, which is why the mouse events go to the viewport.
    QTextCursor cursor(view->document());
    cursor.setPosition(qtPosition);
    const QRect before = view->cursorRect(cursor);
    cursor.setPosition(qtPosition + 1);
    const QRect after = view->cursorRect(cursor);
    return QPoint((before.x() + after.x()) / 2, before.center().y());
  }

  TQtEventLoop loop;
  std::unique_ptr<TMainForm> form;
  std::unique_ptr<TControlWidgets> widgets;
  std::vector<std::string> opened;
};

TEST_F(WindowWidgetsTest, TheWindowShowsTheTitleAndAProgressMessage) {
  ShowProgressMsg("Copying \"Example.tap\" - see http://example.org/help", true, -1);
  QApplication::processEvents();
  EXPECT_EQ(widgets->Window().windowTitle(), "STOWMASTER B1.3c");
  auto* title = Widget<QLabel>("Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Unknown TAP");
  EXPECT_TRUE(title->isVisible());
  auto* pane = Widget<TLinkTextView>("ProgressLabel1");
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->isVisible());
  EXPECT_TRUE(pane->toPlainText().startsWith("Copying \"Example.tap\""));
  EXPECT_EQ(widgets->Window().frameGeometry().size(), QSize(700, 480));

  // Saving a pixmap doesn't create missing folders, so the folder has to be there first.
  QDir().mkpath(STOWMASTER_ARTEFACTS);
  EXPECT_TRUE(widgets->Window().grab().save(STOWMASTER_ARTEFACTS "/window.png"));
}

TEST_F(WindowWidgetsTest, ALinkIsBlueAndUnderlinedAndOnlyALeftPressOpensItOnce) {
  const std::string text = "Visit http://example.org now";
  ShowProgressMsg(text, true, -1);
  QApplication::processEvents();
  auto* pane = Widget<TLinkTextView>("ProgressLabel1");
  ASSERT_NE(pane, nullptr);
  QTextCursor cursor(pane->document());
  // A cursor reports the format of the character before it. The link covers positions 6 to 23, so
  // 10 reads a character inside it and 3 reads one in "Visit".
  cursor.setPosition(10);
  const QTextCharFormat look = cursor.charFormat();
  EXPECT_EQ(look.foreground().color(), QColor(0, 0, 255));
  EXPECT_TRUE(look.fontUnderline());
  cursor.setPosition(3);
  EXPECT_FALSE(cursor.charFormat().fontUnderline());

  QWidget* surface = pane->viewport();
  QTest::mouseMove(surface, PointOf(pane, 10));
  QTest::mousePress(surface, Qt::RightButton, {}, PointOf(pane, 10));
  QTest::mouseRelease(surface, Qt::RightButton, {}, PointOf(pane, 10));
  QTest::mousePress(surface, Qt::LeftButton, {}, PointOf(pane, 2));
  QTest::mouseRelease(surface, Qt::LeftButton, {}, PointOf(pane, 2));
  // Neither the right press on the link nor the left press on plain text may have opened anything
  // by now.
  EXPECT_TRUE(opened.empty());
  QTest::mousePress(surface, Qt::LeftButton, {}, PointOf(pane, 10));
  QTest::mouseRelease(surface, Qt::LeftButton, {}, PointOf(pane, 10));
  EXPECT_EQ(opened, (std::vector<std::string>{"http://example.org"}));
}

TEST_F(WindowWidgetsTest, ClicksAndKeysReachTheModel) {
  form->CloseButton->Show();
  int clicks = 0;
  form->CloseButton->OnClick = [&] { ++clicks; };
  QApplication::processEvents();
  auto* button = Widget<QPushButton>("CloseButton");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->geometry(), QRect(241, 410, 217, 33));
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);

  QTest::keyClick(&widgets->Window(), Qt::Key_F1);
  EXPECT_TRUE(DisplayRun.F1Pressed);
  EXPECT_EQ(RunState.StartClicked, 112);
}

TEST_F(WindowWidgetsTest, AnyEightBitTextIsShown) {
  // Single bytes go in and Unicode comes out: E9 becomes an accented e and 80 the euro sign, as in
  // Windows-1252. The space after each escape also ends it, since a hex escape takes in every hex
  // digit that follows.
  ShowProgressMsg("Caf\xE9 \x80 5", true, -1);
  QApplication::processEvents();
  auto* pane = Widget<TLinkTextView>("ProgressLabel1");
  EXPECT_EQ(pane->toPlainText(), QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC 5"));
}

// Keyboard alone, with each key sent to the widget that has the focus, as a user's keys go.
TEST_F(WindowWidgetsTest, ReturnPressesTheButtonTheScreenWaitsForAndEscapeIsTheCloseBox) {
  // Looked up afresh for each key, because the focus moves as the screens change.
  auto focused = [] { return QApplication::focusWidget(); };
  int continued = 0, yes = 0, no = 0;
  form->ContinueButton->OnClick = [&] { ++continued; };
  form->YesButton->OnClick = [&] { ++yes; };
  // The handler hides the question itself, as well as counting the answer.
  form->AYS_No->OnClick = [&] {
    ++no;
    form->AYS->Hide();
  };
  form->FtpSettings->Show();
  form->ContinueButton->Show();
  QApplication::processEvents();
  auto* edit = Widget<QWidget>("IPA1");
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  QTest::keyClick(focused() ? focused() : edit, Qt::Key_Return);
  EXPECT_EQ(continued, 1) << "Return in a field of the set-up screen is Continue";
  // The set-up screen is taken away first, so that the next Return is tested against the Yes and
  // No question alone.
  form->FtpSettings->Hide();
  form->ContinueButton->Hide();

  form->YesButton->Show();
  form->NoButton->Show();
  QApplication::processEvents();
  QTest::keyClick(focused() ? focused() : &widgets->Window(), Qt::Key_Return);
  EXPECT_EQ(yes, 1);

  // The same key has two meanings in turn: the first Escape raises the abort question, the second
  // answers it, and the form stays open through both.
  QTest::keyClick(focused() ? focused() : &widgets->Window(), Qt::Key_Escape);
  EXPECT_TRUE(form->AYS->Visible()) << "Escape mid-run asks whether to abort";
  QApplication::processEvents();
  QTest::keyClick(focused() ? focused() : &widgets->Window(), Qt::Key_Escape);
  EXPECT_EQ(no, 1) << "and Escape again answers No";
  EXPECT_FALSE(form->Closed());
}
