// Runs the example package in the real window on virtual time and takes a picture of each
// screen. With STOWMASTER_UPDATE_DOCS set, the pictures replace the user guide's.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ScratchFolder.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/RunState.h"
#include "gui/ControlWidgets.h"
#include "gui/GuiFrontEnd.h"
#include "gui/WindowWidget.h"
#include "toolkit/ProcessExit.h"
#include "toolkit/TextMetrics.h"
#include "toolkit/VirtualEventLoop.h"
#include "ui/MainForm.h"

namespace {
std::string PictureFolder() {
  if (std::getenv("STOWMASTER_UPDATE_DOCS") != nullptr)
    return STOWMASTER_SOURCE_DIR "/docs/images";
  return STOWMASTER_ARTEFACTS "/screens";
}
}  // namespace

class ScreenshotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLoop(&loop);
    ClearRunState();
    UseQtFontMetrics();
    std::filesystem::copy(STOWMASTER_SOURCE_DIR "/examples/demo", package.Path(),
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(STOWMASTER_FIXTURES "/splash-320x240.jpg",
                               package.Path() / "Splash.jpg");
    setenv("XDG_CONFIG_HOME", (package.Path() / "config").c_str(), 1);
    SetProgramPath((package.Path() / "stowmaster").string());
    SetProgramScriptArgument("");
    form = CreateMainWindow();
    widgets = std::make_unique<TControlWidgets>(*form);
    widgets->Window().show();
    QDir().mkpath(QString::fromStdString(PictureFolder()));
  }
  void TearDown() override {
    widgets.reset();
    form.reset();
    ResetTextMeasure();
    unsetenv("XDG_CONFIG_HOME");
    SetLoop(nullptr);
  }
  void Picture(const std::string& name) {
    const std::string path = PictureFolder() + "/" + name + ".png";
    EXPECT_TRUE(widgets->Window().grab().save(QString::fromStdString(path))) << path;
    taken.push_back(name);
  }

  TVirtualEventLoop loop{5.0};
  ScratchFolder package;
  std::unique_ptr<TMainForm> form;
  std::unique_ptr<TControlWidgets> widgets;
  std::vector<std::string> taken;
};

TEST_F(ScreenshotsTest, EveryScreenOfTheExamplePackage) {
  TMainForm& f = *form;
  loop.When([&] { return f.StartLabel->Showing(); },
            [&] {
              Picture("splash");
              f.StartLabel->Click();
            });
  loop.When([&] { return f.CommsSeln->Showing() && f.ContinueButton->Showing(); },
            [&] {
              Picture("connection");
              f.CommsSeln->Choose(2);
              f.ContinueButton->Click();
            });
  loop.When([&] { return f.FtpSettings->Showing() && f.ContinueButton->Showing(); },
            [&] {
              f.ServerName->SetText("toppy-slug");
              Picture("ftp-settings");
              f.ContinueButton->Click();
            });
  // The first question gets Yes, the second (once the first has gone) No.
  loop.When([&] { return f.YesButton->Showing(); },
            [&] {
              Picture("question");
              f.YesButton->Click();
              loop.When([&] { return !f.YesButton->Showing(); },
                        [&] {
                          loop.When([&] { return f.YesButton->Showing(); },
                                    [&] { f.NoButton->Click(); });
                        });
            });
  f.Activate();
  ASSERT_TRUE(f.CloseButton->Showing());
  ASSERT_TRUE(f.Memo->Showing());
  Picture("finished");
  EXPECT_EQ(taken, (std::vector<std::string>{"splash", "connection", "ftp-settings", "question",
                                             "finished"}));
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}
