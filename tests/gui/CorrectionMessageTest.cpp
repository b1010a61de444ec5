// The FTP screen's correction message as the drawn window shows it: it lies inside the help
// panel's place, so it must be drawn above the panel, on a background of its own, at the run's
// size and at the narrowest and the widest window a "Width:" line can ask for.
#include <QApplication>
#include <QImage>
#include <fstream>
#include <sstream>

#include "ExampleWindowRun.h"
#include "toolkit/ProcessExit.h"

namespace {
// The script with the line put in just after its title.
void InsertAfterTitle(const std::filesystem::path& script, const std::string& line) {
  std::ifstream in(script, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  const std::size_t title = text.find("Title:");
  const std::size_t end = text.find('\n', title);
  text.insert(end + 1, line + "\r\n");
  std::ofstream(script, std::ios::binary) << text;
}
}  // namespace

class CorrectionMessageTest : public ExampleWindowRun,
                              public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ExampleWindowRun::SetUp();
    if (GetParam()[0] != '\0') InsertAfterTitle(package.Path() / "Stowmaster.cfg", GetParam());
    OpenWindow();
    SetExitHandler([](int status) { throw EProcessExit(status); });
  }
  void TearDown() override {
    ResetExitHandler();
    ExampleWindowRun::TearDown();
  }

  // The button beside the message is drawn whole: inside its rounded corners, the window shows
  // at its place what it draws.
  void ExpectButtonWhole(const TControl& button) {
    QWidget* widget = widgets->WidgetOf(button);
    const QImage own = widget->grab().toImage();
    const QImage window = widgets->Window().grab().toImage();
    const QPoint offset = widget->mapTo(&widgets->Window(), QPoint(0, 0));
    int covered = 0;
    for (int y = 3; y < own.height() - 3; ++y)
      for (int x = 3; x < own.width() - 3; ++x)
        if (window.pixelColor(offset + QPoint(x, y)) != own.pixelColor(x, y)) ++covered;
    EXPECT_EQ(covered, 0) << button.Name() << " is covered";
  }

  // Every pixel of the label's own drawing that is not its background (the message's letters)
  // is what the window shows at that place. Returns how many there were.
  int ExpectMessageSeen() {
    QWidget* label = widgets->WidgetOf(*form->FtpLabel);
    const QImage own = label->grab().toImage();
    const QImage window = widgets->Window().grab().toImage();
    const QPoint offset = label->mapTo(&widgets->Window(), QPoint(0, 0));
    const QColor background = label->palette().color(QPalette::Window);
    int letters = 0, hidden = 0;
    for (int y = 0; y < own.height(); ++y)
      for (int x = 0; x < own.width(); ++x) {
        const QColor pixel = own.pixelColor(x, y);
        const QPoint there = offset + QPoint(x, y);
        if (pixel == background || !window.rect().contains(there)) continue;
        ++letters;
        if (window.pixelColor(there) != pixel) ++hidden;
      }
    EXPECT_EQ(hidden, 0) << "of " << letters << " pixels of the message's letters";
    return letters;
  }
};

TEST_P(CorrectionMessageTest, ABadAddressShowsTheMessageOverTheHelpPanel) {
  TMainForm& f = *form;
  int letters = -1;
  Steps({
      {[&] { return f.StartLabel->Showing(); }, [&] { f.StartLabel->Click(); }},
      {[&] { return f.CommsSeln->Showing() && f.ContinueButton->Showing(); },
       [&] {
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
         ASSERT_TRUE(f.HelpPanel->Showing()) << "the help panel lies under the message";
         letters = ExpectMessageSeen();
         if (f.Width() > 100) ExpectButtonWhole(*f.ContinueButton);
         f.Close();
       }},
      {[&] { return f.AYS->Showing(); }, [&] { f.AYS_Yes->Click(); }},
  });
  try {
    f.Activate();
  } catch (const EProcessExit&) {
  }
  EXPECT_EQ(f.FtpLabel->Caption(), "Please correct invalid IP address and then click below");
  // A window one pixel wide has no room for the message; every other shows its letters.
  if (f.Width() > 100)
    EXPECT_GT(letters, 200) << "the message's letters at width " << f.Width();
  else
    EXPECT_GE(letters, 0);
}

INSTANTIATE_TEST_SUITE_P(Widths, CorrectionMessageTest,
                         ::testing::Values("", "Width: 1", "Width: 9999"),
                         [](const auto& info) -> std::string {
                           const std::string line = info.param;
                           return line.empty() ? "RunSize" : "Width" + line.substr(7);
                         });
