// Runs the example package in the real window on virtual time and takes a picture of each
// screen, in the light theme and in a dark one, on the package's own window colour. Each picture
// shows the focus mark around the control that has the keyboard focus, drawn over everything
// and standing out from what surrounds it. With STOWMASTER_UPDATE_DOCS set, the pictures
// replace the user guide's.
#include <QApplication>
#include <QDir>
#include <QPixmap>

#include "Contrast.h"
#include "DarkPalette.h"
#include "ExampleWindowRun.h"
#include "gui/FocusMark.h"

namespace {
std::string PictureFolder() {
  if (std::getenv("STOWMASTER_UPDATE_DOCS") != nullptr) return STOWMASTER_SOURCE_DIR "/docs/images";
  return STOWMASTER_ARTEFACTS "/screens";
}
}  // namespace

class ScreenshotsTest : public ExampleWindowRun, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    saved = QApplication::palette();
    if (Dark()) QApplication::setPalette(DarkPalette());
    ExampleWindowRun::SetUp();
    OfferAScriptChoice();
    OpenWindow();
    QApplication::setActiveWindow(&widgets->Window());
    QDir().mkpath(QString::fromStdString(PictureFolder()));
  }
  void TearDown() override {
    ExampleWindowRun::TearDown();
    QApplication::setPalette(saved);
  }
  bool Dark() const { return GetParam(); }
  // The ring is around the focused control, and each side's middle shows its lines: black, the
  // theme's highlight twice and white, so that black or white stands out from the pixel outside.
  void ExpectFocusMark(const std::string& screen) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr) << screen;
    const TFocusMark& mark = widgets->FocusMark();
    ASSERT_TRUE(mark.isVisible()) << screen;
    EXPECT_EQ(mark.Around(), focused) << screen << ": " << focused->objectName().toStdString();
    const QImage shot = widgets->Window().grab().toImage();
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    const QRect ring = mark.geometry();
    const struct {
      const char* side;
      QPoint edge, inward;
    } sides[] = {{"top", {ring.center().x(), ring.top()}, {0, 1}},
                 {"left", {ring.left(), ring.center().y()}, {1, 0}},
                 {"bottom", {ring.center().x(), ring.bottom()}, {0, -1}},
                 {"right", {ring.right(), ring.center().y()}, {-1, 0}}};
    for (const auto& [side, edge, inward] : sides) {
      const QPoint outsidePoint = edge - inward;
      if (!shot.rect().contains(edge) || !shot.rect().contains(outsidePoint)) continue;
      std::vector<QColor> lines;
      for (int i = 0; i < TFocusMark::kRing; ++i)
        lines.push_back(shot.pixelColor(edge + inward * i));
      EXPECT_EQ(lines, (std::vector<QColor>{Qt::black, highlight, highlight, Qt::white}))
          << screen << ", " << side;
      const QColor outside = shot.pixelColor(outsidePoint);
      EXPECT_GE(std::max(Contrast(lines.front(), outside), Contrast(lines.back(), outside)), 4.5)
          << screen << ", " << side << " beside " << outside.name().toStdString();
    }
  }
  void Picture(const std::string& name) {
    ExpectFocusMark(name);
    const std::string path = PictureFolder() + "/" + name + (Dark() ? "-dark" : "") + ".png";
    EXPECT_TRUE(widgets->Window().grab().save(QString::fromStdString(path))) << path;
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
         f.IPA3->SetText("300");
         f.ContinueButton->Click();
       }},
      {[&] { return f.FtpLabel->Showing(); },
       [&] {
         Picture("ftp-correction");
         f.IPA3->SetText("1");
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
         f.AYS_No->Click();
       }},
      {[&] { return f.YesButton->Showing() && !f.AYS->Showing(); }, [&] { f.YesButton->Click(); }},
      {[&] { return !f.YesButton->Showing(); }, [] {}},
      {[&] { return f.YesButton->Showing(); }, [&] { f.NoButton->Click(); }},
  });
  f.Activate();
  ASSERT_TRUE(f.CloseButton->Showing());
  ASSERT_TRUE(f.Memo->Showing());
  Picture("finished");
  EXPECT_EQ(taken,
            (std::vector<std::string>{"splash", "script-choice", "connection", "ftp-settings",
                                      "ftp-correction", "question", "abort-question", "finished"}));
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}

INSTANTIATE_TEST_SUITE_P(Themes, ScreenshotsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });
