// Runs the example package in the real window on virtual time and takes a picture of each
// screen, in the light theme and in a dark one. With STOWMASTER_UPDATE_DOCS set, the pictures
// replace the user guide's.
#include <QApplication>
#include <QDir>
#include <QPixmap>

#include "DarkPalette.h"
#include "ExampleWindowRun.h"

namespace {
std::string PictureFolder() {
  if (std::getenv("STOWMASTER_UPDATE_DOCS") != nullptr) return STOWMASTER_SOURCE_DIR "/docs/images";
  return STOWMASTER_ARTEFACTS "/screens";
}
}  // namespace

// The bool parameter is the theme, true for dark, so the one test runs twice and each run writes
// its own set of pictures.
class ScreenshotsTest : public ExampleWindowRun, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    saved = QApplication::palette();
    // The palette is in place before OpenWindow builds the widgets, and the old one is saved first
    // for TearDown.
    if (Dark()) QApplication::setPalette(DarkPalette());
    ExampleWindowRun::SetUp();
    OfferAScriptChoice();
    OpenWindow();
    QDir().mkpath(QString::fromStdString(PictureFolder()));
  }
  void TearDown() override {
    ExampleWindowRun::TearDown();
    QApplication::setPalette(saved);
  }
  bool Dark() const { return GetParam(); }
  void Picture(const std::string& name) {
    // "splash" becomes splash.png in the light theme and splash-dark.png in the dark one.
    const std::string path = PictureFolder() + "/" + name + (Dark() ? "-dark" : "") + ".png";
    EXPECT_TRUE(widgets->Window().grab().save(QString::fromStdString(path))) << path;
    // The name is noted even when saving fails, so the list at the end checks the order of the
    // screens and not the files.
    taken.push_back(name);
  }

  QPalette saved;
  std::vector<std::string> taken;
};

TEST_P(ScreenshotsTest, EveryScreenOfTheExamplePackage) {
  TMainForm& f = *form;
  Steps({
      {[&] { return f.StartLabel->Showing(); },
       [&] {
         Picture("splash");
         f.StartLabel->Click();
       }},
      {[&] { return f.CfgButton->Showing(); },
       [&] {
         Picture("script-choice");
         f.CfgButton->Click();
       }},
      {[&] { return f.CommsSeln->Showing() && f.ContinueButton->Showing(); },
       [&] {
         Picture("connection");
         f.CommsSeln->Choose(2);
         f.ContinueButton->Click();
       }},
      {[&] { return f.FtpSettings->Showing() && f.ContinueButton->Showing(); },
       [&] {
         f.ServerName->SetText("toppy-slug");
         Picture("ftp-settings");
         f.ContinueButton->Click();
       }},
      // The first question gets Yes, after a look at the abort question; the second gets No.
      {[&] { return f.YesButton->Showing(); },
       [&] {
         Picture("question");
         f.Close();
       }},
      {[&] { return f.AYS->Showing(); },
       [&] {
         Picture("abort-question");
         // No leads back to the same question, so the next step waits for Yes with the abort
         // question gone. The step without an action then waits for Yes to disappear; without it
         // the last step could take the first question for the second.
         f.AYS_No->Click();
       }},
      {[&] { return f.YesButton->Showing() && !f.AYS->Showing(); }, [&] { f.YesButton->Click(); }},
      {[&] { return !f.YesButton->Showing(); }, [] {}},
      {[&] { return f.YesButton->Showing(); }, [&] { f.NoButton->Click(); }},
  });
  // Steps only registers the waits; the screens come and go inside this call, which returns with
  // the run finished and Close on show.
  f.Activate();
  ASSERT_TRUE(f.CloseButton->Showing());
  ASSERT_TRUE(f.Memo->Showing());
  Picture("finished");
  EXPECT_EQ(taken,
            (std::vector<std::string>{"splash", "script-choice", "connection", "ftp-settings",
                                      "question", "abort-question", "finished"}));
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}

INSTANTIATE_TEST_SUITE_P(Themes, ScreenshotsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });
