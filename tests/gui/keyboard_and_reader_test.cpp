// The window as a keyboard user and a screen reader's user meet it: every control on show has a
// name and a description, the focus starts on what the screen waits for and moves in the
// layout's order, and the whole example runs with keys alone, each sent to the focused widget.
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <map>
#include <set>

#include "ExampleWindowRun.h"
#include "toolkit/ProcessExit.h"

namespace {
QWidget* Focused() {
  return QApplication::focusWidget();
}

std::string FocusedName() {
  return Focused() != nullptr ? Focused()->objectName().toStdString() : "(none)";
}

void Press(Qt::Key key) {
  ASSERT_NE(Focused(), nullptr) << "no widget has the focus";
  QTest::keyClick(Focused(), key);
}

// What a screen reader is told of each widget on show that stands for a control or an item of
// one; the parts Qt builds inside its widgets (viewports, scroll bars) are named by Qt.
std::vector<std::string> Unspoken(QWidget& window, const std::string& screen) {
  std::vector<std::string> missing;
  auto widgets = window.findChildren<QWidget*>();
  widgets.prepend(&window);
  for (QWidget* widget : widgets) {
    const QString name = widget->objectName();
    if (!widget->isVisible() || name.isEmpty() || name.startsWith("qt_")) continue;
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(widget);
    if (spoken == nullptr || spoken->text(QAccessible::Name).trimmed().isEmpty())
      missing.push_back(screen + ": " + name.toStdString() + " has no name");
    else if (spoken->text(QAccessible::Description).trimmed().isEmpty())
      missing.push_back(screen + ": " + name.toStdString() + " has no description");
  }
  return missing;
}
}  // namespace

class KeyboardAndReaderTest : public ExampleWindowRun {
 protected:
  void SetUp() override {
    ExampleWindowRun::SetUp();
    OfferAScriptChoice();
    OpenWindow();
    QApplication::setActiveWindow(&widgets->Window());
    SetExitHandler([](int status) { throw EProcessExit(status); });
  }
  void TearDown() override {
    ResetExitHandler();
    ExampleWindowRun::TearDown();
  }
  // Runs the package to its end; the status of the process exit that ends it, or -1.
  int Run() {
    try {
      form->Activate();
    } catch (const EProcessExit& exit) {
      return exit.Status;
    }
    return -1;
  }
  // The focus as the step found it, for the checks after the run.
  void Note(const std::string& screen) { focusOnArrival[screen] = FocusedName(); }

  std::map<std::string, std::string> focusOnArrival;
};

TEST_F(KeyboardAndReaderTest, EveryControlOnEveryScreenHasANameAndADescription) {
  TMainForm& f = *form;
  std::vector<std::string> missing;
  std::set<std::string> seen;
  auto check = [&](const std::string& screen) {
    seen.insert(screen);
    for (const std::string& m : Unspoken(widgets->Window(), screen)) missing.push_back(m);
  };
  Steps({
      {[&] { return f.StartLabel->Showing(); },
       [&] {
         check("splash");
         f.StartLabel->Click();
       }},
      {[&] { return f.CfgButton->Showing(); },
       [&] {
         check("script choice");
         f.CfgButton->Click();
       }},
      {[&] { return f.CommsSeln->Showing() && f.ContinueButton->Showing(); },
       [&] {
         check("connection");
         f.CommsSeln->Choose(2);
         f.ContinueButton->Click();
       }},
      {[&] { return f.FtpSettings->Showing() && f.ContinueButton->Showing(); },
       [&] {
         f.IPA1->SetText("999");
         f.ContinueButton->Click();
       }},
      {[&] { return f.FtpLabel->Showing(); },
       [&] {
         check("ftp settings with a correction");
         f.IPA1->SetText("192");
         f.ContinueButton->Click();
       }},
      {[&] { return f.YesButton->Showing(); },
       [&] {
         check("question");
         f.Close();
       }},
      {[&] { return f.AYS->Showing(); },
       [&] {
         check("abort question");
         f.AYS_No->Click();
       }},
      {[&] { return f.YesButton->Showing() && !f.AYS->Showing(); }, [&] { f.YesButton->Click(); }},
      {[&] { return !f.YesButton->Showing(); }, [] {}},
      {[&] { return f.YesButton->Showing(); }, [&] { f.NoButton->Click(); }},
  });
  form->Activate();
  ASSERT_TRUE(f.CloseButton->Showing());
  check("finished");
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_EQ(missing, std::vector<std::string>{});
}

TEST_F(KeyboardAndReaderTest, TheExampleRunsWithKeysAloneInTheLayoutsFocusOrder) {
  TMainForm& f = *form;
  std::vector<std::string> ftpOrder;
  Steps({
      {[&] { return f.StartLabel->Showing(); },
       [&] {
         Note("splash");
         Press(Qt::Key_Space);
       }},
      {[&] { return f.CfgButton->Showing(); },
       [&] {
         Note("script choice");
         Press(Qt::Key_Return);
       }},
      {[&] { return f.CommsSeln->Showing() && f.ContinueButton->Showing(); },
       [&] {
         Note("connection");
         // Into the choice, two items down to FTP, and back to Continue.
         Press(Qt::Key_Tab);
         Press(Qt::Key_Down);
         Press(Qt::Key_Down);
         Press(Qt::Key_Tab);
         Press(Qt::Key_Return);
       }},
      {[&] { return f.FtpSettings->Showing() && f.ContinueButton->Showing(); },
       [&] {
         Note("ftp settings");
         for (int i = 0; i < 10; ++i) {
           Press(Qt::Key_Tab);
           ftpOrder.push_back(FocusedName());
         }
         while (FocusedName() != "ServerName" && ftpOrder.size() < 40) {
           Press(Qt::Key_Tab);
           ftpOrder.push_back(FocusedName());
         }
         QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(Focused(), "toppy");
         Press(Qt::Key_Return);
       }},
      {[&] { return f.YesButton->Showing(); },
       [&] {
         Note("question");
         Press(Qt::Key_Escape);
       }},
      {[&] { return f.AYS->Showing(); },
       [&] {
         Note("abort question");
         Press(Qt::Key_Return);
       }},
      {[&] { return !f.AYS->Showing(); },
       [&] {
         Note("question again");
         Press(Qt::Key_Return);
       }},
      {[&] { return !f.YesButton->Showing(); }, [] {}},
      {[&] { return f.YesButton->Showing(); },
       [&] {
         // Return presses the button the user has moved to.
         Press(Qt::Key_Tab);
         Note("second question after Tab");
         Press(Qt::Key_Return);
       }},
      {[&] { return f.CloseButton->Showing(); },
       [&] {
         Note("finished");
         Press(Qt::Key_Return);
       }},
  });
  EXPECT_EQ(Run(), 1) << "Return on Close ends the run with status 1";

  const std::map<std::string, std::string> expected = {
      {"splash", "StartLabel"},         {"script choice", "CfgButton"},
      {"connection", "ContinueButton"}, {"ftp settings", "ContinueButton"},
      {"question", "YesButton"},        {"abort question", "AYS_No"},
      {"question again", "YesButton"},  {"second question after Tab", "NoButton"},
      {"finished", "CloseButton"},
  };
  EXPECT_EQ(focusOnArrival, expected);
  EXPECT_EQ(f.CommsSeln->ItemIndex(), 2);
  EXPECT_EQ(f.ServerName->Text(), "toppy");
  // Tab enters a radio group at its selected item, as arrow keys move within it.
  const std::vector<std::string> order = {
      "ServerIDSelnItem0", "IPA1", "IPA2",     "IPA3",     "IPA4",
      "ServerName",        "port", "Password", "UserName", "ContinueButton"};
  ASSERT_GE(ftpOrder.size(), order.size());
  EXPECT_EQ(std::vector<std::string>(ftpOrder.begin(), ftpOrder.begin() + 10), order);
  // The two answers: Yes to the first question, No to the second.
  std::vector<std::string> answers;
  for (int i = 0; i < DisplayRun.LogLineCount; ++i) {
    const std::string& line = DisplayRun.LogLines[static_cast<std::size_t>(i)];
    if (line.size() > 5 && (line.ends_with("?: Yes") || line.ends_with("?: No")))
      answers.push_back(line.substr(line.rfind(':')));
  }
  EXPECT_EQ(answers, (std::vector<std::string>{": Yes", ": No"}));
}
