#include <algorithm>

#include "toolkit/JpegPicture.h"
#include "ui/MainForm.h"
#include "ui/SetupScreens.h"

namespace {
int Half(int x) {
  return x / 2;
}
}  // namespace

bool ShowSplash() {
  TMainForm& f = *MainForm;
  TPicture picture;
  std::string error;
  // A file that is not a whole, readable JPEG picture gives no splash: the run starts at once.
  if (!LoadJpegPicture("Splash.jpg", picture, error)) {
    f.Image1->ClearPicture();
    return false;
  }
  // The picture is decoded whole before it is shown, so it never builds up progressively.
  f.Image1->SetPicture(picture.Width, picture.Height, std::move(picture.Rgb));
  f.Image1->Show();

  const int W = f.Image1->PictureWidth() + 4;
  const int H = f.Image1->PictureHeight() + 25;
  f.SetBounds(f.Left(), f.Top(), W, H);
  TLabel& start = *f.StartLabel;
  start.SetBounds(Half(W - start.Width()), H - start.Height() - 50, start.Width(), start.Height());
  f.SetBounds(std::max(0, Half(Screen().Width - W)), std::max(0, Half(Screen().Height - H)), W, H);
  return true;
}
