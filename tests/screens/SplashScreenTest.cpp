/*
 * Checks the splash screen, which shows Splash.jpg from the package and waits for a click on the
 * start label or a key. Tests of the wait register the user's action with loop.When and then call
 * RunInstall; the others call ShowSplash directly, whose result tells whether a picture was shown.
 * Window and label positions are copied during the wait, because the window takes another size
 * afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ScreensTest.h"
#include "app/MainWindow.h"
#include "toolkit/Form.h"
#include "ui/SetupScreens.h"

namespace {

// 320 x 240 pixels, made with cjpeg.
std::string FixturePicture() {
  // Binary mode keeps the JPEG bytes unchanged. If the file can't be opened the result is an empty
  // string, not an error.
  std::ifstream in(std::string(STOWMASTER_FIXTURES) + "/splash-320x240.jpg", std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// A copy of a control's place and size that stays as it was when the control later moves.
struct TBounds {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};
TBounds BoundsOf(const TControl& c) {
  return {c.Left(), c.Top(), c.Width(), c.Height()};
}

class SplashScreenTest : public TScreensTest {
 protected:
  void SetUp() override {
    TScreensTest::SetUp();
    loop.SetRealGrace(0.2);
  }
};

TEST_F(SplashScreenTest, PictureSizesTheWindowAndPlacesTheStartLabel) {
  PackageFile("Splash.jpg", FixturePicture());
  TBounds window, label;
  int pictureWidth = 0, pictureHeight = 0;
  loop.When([this] { return form->StartLabel->Showing(); },
            [&] {
              window = BoundsOf(*form);
              label = BoundsOf(*form->StartLabel);
              pictureWidth = form->Image1->PictureWidth();
              pictureHeight = form->Image1->PictureHeight();
              form->StartLabel->Click();
            });
  RunInstall();

  EXPECT_EQ(pictureWidth, 320);
  EXPECT_EQ(pictureHeight, 240);
  // The window is 4 pixels wider and 25 higher than the 320 x 240 picture. Centred on a 1280 x
  // 1024 screen it stands at 478, 379, the second rounded down from 379.5.
  EXPECT_EQ(window.Width, 324);
  EXPECT_EQ(window.Height, 265);
  EXPECT_EQ(window.Left, (1280 - 324) / 2);
  EXPECT_EQ(window.Top, (1024 - 265) / 2);
  ASSERT_GT(label.Width, 0);
  EXPECT_EQ(label.Left, (324 - label.Width) / 2);
  // The label's lower edge lies 50 pixels above the window's bottom.
  EXPECT_EQ(label.Top, 265 - label.Height - 50);
  EXPECT_EQ(loop.PendingActions(), 0u);
  // Left, the window takes its run size.
  EXPECT_FALSE(form->Image1->Visible());
  EXPECT_FALSE(form->StartLabel->Visible());
  EXPECT_EQ(form->Width(), 700);
  EXPECT_EQ(form->Height(), 480);
}

TEST_F(SplashScreenTest, AnyKeyLeavesTheSplash) {
  PackageFile("Splash.jpg", FixturePicture());
  loop.When([this] { return form->StartLabel->Showing(); }, [this] { form->KeyDown('A'); });
  RunInstall();
  EXPECT_EQ(loop.PendingActions(), 0u);
  EXPECT_FALSE(form->StartLabel->Visible());
}

TEST_F(SplashScreenTest, WindowOnASmallScreenStaysOnIt) {
  // Centring would give (200 - 324) / 2 = -62 and (150 - 265) / 2 = -57. The position is held at 0
  // instead, while the width stays that of the picture.
  Screen() = TScreen{200, 150};
  PackageFile("Splash.jpg", FixturePicture());
  ASSERT_TRUE(ShowSplash());
  EXPECT_EQ(form->Left(), 0);
  EXPECT_EQ(form->Top(), 0);
  EXPECT_EQ(form->Width(), 324);
}

TEST_F(SplashScreenTest, FileThatIsNoWholePictureGivesNoSplashAndNoWait) {
  const std::string picture = FixturePicture();
  struct Case {
    const char* name;
    std::string content;
  };
  // The last two begin as a real JPEG does, so looking at the first bytes alone would not be
  // enough to refuse them.
  const Case cases[] = {
      {"text", "this is not a picture\n"},
      {"empty", ""},
      {"truncated", picture.substr(0, picture.size() / 2)},
      {"header only", picture.substr(0, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Destroys the old window before the new one is made; the assignment alone would have both
    // alive for a moment.
    form.reset();
    form = CreateMainWindow();
    PackageFile("Splash.jpg", c.content);
    EXPECT_FALSE(ShowSplash());
    EXPECT_FALSE(form->Image1->HasPicture());
    // A splash wait here would find no user to end it: the loop would report a stall.
    EXPECT_NO_THROW(RunInstall());
    EXPECT_FALSE(form->StartLabel->Visible());
    EXPECT_FALSE(form->Image1->HasPicture());
  }
}

TEST_F(SplashScreenTest, MissingFileGivesNoSplash) {
  EXPECT_FALSE(ShowSplash());
}

}  // namespace
