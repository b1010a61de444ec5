// The window as a keyboard user and a screen reader's user meet it: every control on show has a
// name and a description, the focus starts on what the screen waits for and moves in the
// layout's order, and the whole example runs with keys alone, each sent to the focused widget.
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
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
         for (int i = 0; i < 9; ++i) {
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
      {"connection", "ContinueButton"}, {"ftp settings", "IPA1"},
      {"question", "YesButton"},        {"abort question", "AYS_No"},
      {"question again", "YesButton"},  {"second question after Tab", "NoButton"},
      {"finished", "CloseButton"},
  };
  EXPECT_EQ(focusOnArrival, expected);
  EXPECT_EQ(f.CommsSeln->ItemIndex(), 2);
  EXPECT_EQ(f.ServerName->Text(), "toppy");
  // Tab enters a radio group at its selected item, as arrow keys move within it.
  const std::vector<std::string> order = {"IPA2",       "IPA3",           "IPA4",
                                          "ServerName", "port",           "Password",
                                          "UserName",   "ContinueButton", "ServerIDSelnItem0"};
  ASSERT_GE(ftpOrder.size(), order.size());
  EXPECT_EQ(std::vector<std::string>(ftpOrder.begin(), ftpOrder.begin() + 9), order);
  // The two answers: Yes to the first question, No to the second.
  std::vector<std::string> answers;
  for (int i = 0; i < DisplayRun.LogLineCount; ++i) {
    const std::string& line = DisplayRun.LogLines[static_cast<std::size_t>(i)];
    if (line.size() > 5 && (line.ends_with("?: Yes") || line.ends_with("?: No")))
      answers.push_back(line.substr(line.rfind(':')));
  }
  EXPECT_EQ(answers, (std::vector<std::string>{": Yes", ": No"}));
}

// The FTP screen opens in the first address field with its text selected; Tab into each of the
// others selects its text too, so typing the numbers one after another replaces the old address.
// Inside a field digits go in at the caret, at most as many as it has places, and Backspace and
// Delete close the gap. Return then presses Continue.
TEST_F(KeyboardAndReaderTest, TheAddressIsTypedFieldByFieldAndReturnContinues) {
  TMainForm& f = *form;
  std::vector<std::string> address, edits;
  auto trimmed = [](const TEdit* field) {
    std::string text = field->Text();
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  };
  Steps({
      {[&] { return f.StartLabel->Showing(); }, [&] { f.StartLabel->Click(); }},
      {[&] { return f.CfgButton->Showing(); }, [&] { f.CfgButton->Click(); }},
      {[&] { return f.CommsSeln->Showing() && f.ContinueButton->Showing(); },
       [&] {
         f.CommsSeln->Choose(2);
         f.ContinueButton->Click();
       }},
      {[&] { return f.FtpSettings->Showing() && f.ContinueButton->Showing(); },
       [&] {
         Note("ftp settings");
         auto* first = static_cast<QLineEdit*>(Focused());
         focusOnArrival["selected"] = first->selectedText().toStdString();
         QTest::keyClicks(Focused(), "10");
         for (const char* part : {"168", "1", "77"}) {
           Press(Qt::Key_Tab);
           QTest::keyClicks(Focused(), part);
         }
         Press(Qt::Key_Backtab);
         Press(Qt::Key_Backtab);
         Press(Qt::Key_Backtab);
         QTest::keyClicks(Focused(), "192");
         for (const TEdit* field : {f.IPA1, f.IPA2, f.IPA3, f.IPA4})
           address.push_back(trimmed(field));
         // In the port: the caret at the start, Delete, a digit, a letter and more digits.
         f.port->SetText("  21");
         for (int i = 0; i < 5; ++i) Press(Qt::Key_Tab);
         const struct {
           std::function<void()> keys;
         } steps[] = {
             {[&] { Press(Qt::Key_Home); }},
             {[&] { Press(Qt::Key_Delete); }},
             {[&] { QTest::keyClicks(Focused(), "8x"); }},
             {[&] { QTest::keyClicks(Focused(), "099"); }},
             {[&] { Press(Qt::Key_Backspace); }},
         };
         for (const auto& step : steps) {
           step.keys();
           edits.push_back(f.port->Text());
         }
         Press(Qt::Key_Return);
       }},
      {[&] { return f.YesButton->Showing(); }, [&] { f.Close(); }},
      {[&] { return f.AYS->Showing(); }, [&] { f.AYS_Yes->Click(); }},
  });
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(focusOnArrival["ftp settings"], "IPA1");
  EXPECT_EQ(focusOnArrival["selected"], "192");
  EXPECT_EQ(address, (std::vector<std::string>{"192", "168", "1", "77"}));
  EXPECT_EQ(edits, (std::vector<std::string>{"  21", "1   ", "81  ", "8091", "801 "}));
  EXPECT_FALSE(f.FtpSettings->Showing()) << "Return pressed Continue";
}
