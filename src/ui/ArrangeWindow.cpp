/*
 * Computes the window layout from the form's outer width and height, mostly with fixed distances
 * in code. Controls are placed in sequence, and later ones read the bounds just given to earlier
 * ones, so the order of the calls matters. A resize first stretches FtpLabel, which the general
 * layout leaves alone, and then runs that layout. The abort panel is centred by a separate call.
 */
#include "ui/ArrangeWindow.h"

#include <algorithm>

#include "ui/MainForm.h"

namespace {
// Halves with the fraction dropped, towards zero, as the layout figures are defined.
int Half(int x) {
  return x / 2;
}

// A pane that does not exist yet is skipped, so the layout can run before the panes are created.
void Fill(TControl* pane, const TControl* panel) {
  if (pane != nullptr) pane->SetBounds(0, 0, panel->Width(), panel->Height());
}

void PlaceWindow(TMainForm& f, int W, int H) {
  // A window wider than the screen starts at 0 so that its left edge stays visible: 1024 - 1200
  // halves to -88, which becomes 0.
  const int left = std::max(0, Half(Screen().Width - W));
  const int top = std::max(0, Half(Screen().Height - H));
  f.SetBounds(left, top, W, H);
}

void PlaceScriptChoice(TMainForm& f, int W, int H) {
  TGroupBox* cfg = f.CfgSeln;
  // Needs ProgressPanel in its final place: its top of 180 gives 80 here.
  const int cfgTop = f.ProgressPanel->Top() - 100;
  cfg->SetBounds(5, cfgTop, W - 20, H - cfgTop - 30);
  f.CfgButton->SetBounds(Half(cfg->Width() - f.CfgButton->Width()), cfg->Height() - 30,
                         f.CfgButton->Width(), f.CfgButton->Height());
  f.FileSelect->SetBounds(f.FileSelect->Left(), 30, 350, cfg->Height() - 170);
  const int helpLeft = f.FileSelect->Left() + f.FileSelect->Width() + 10;
  f.CfgFileHelp->SetBounds(helpLeft, f.FileSelect->Top(), cfg->Width() - helpLeft - 30,
                           f.FileSelect->Height() - 100);
  // The list ends 140 above the group's bottom edge (30 + height - 170). This box is 108 high and
  // so ends 32 above it, just clear of CfgButton, which starts 30 above it.
  f.ChosenOptionGroup->SetBounds(5, f.FileSelect->Top() + f.FileSelect->Height(), W - 30, 108);
  f.ChosenOptionMemo->SetBounds(5, 22, f.ChosenOptionGroup->Width() - 9,
                                f.ChosenOptionGroup->Height() - 25);
}
}  // namespace

void ArrangeWindow(TMainForm& f) {
  const int W = f.Width(), H = f.Height();
  PlaceWindow(f, W, H);

  f.Title->SetLeft(Half(W - f.Title->Width()));
  f.DemoLabel->SetLeft(Half(W - f.DemoLabel->Width()));
  f.CloseButton->SetBounds(Half(W - f.CloseButton->Width()), H - 70, 217, 33);
  f.InstProgressBarPanel->SetBounds(Half(W - f.InstProgressBar->Width()), f.CloseButton->Top(), 200,
                                    25);
  f.ContinueButton->SetBounds(f.CloseButton->Left(), f.CloseButton->Top(), 217, 31);
  f.memoPanel->SetBounds(0, 0, W - 6, H - 80);
  Fill(f.Memo, f.memoPanel);
  f.ProgressPanel->SetBounds(0, 180, W - 8, 70);
  Fill(f.ProgressLabel1, f.ProgressPanel);
  // Centres the two buttons and the gap of 50 as one block: with both 48 wide and W = 700, (700 -
  // 146) / 2 puts Yes at 277 and No at 375.
  const int yesLeft = Half(W - (f.YesButton->Width() + f.NoButton->Width() + 50));
  f.YesButton->SetBounds(yesLeft, 250, 48, 36);
  f.NoButton->SetBounds(yesLeft + f.YesButton->Width() + 50, 250, 48, 36);
  f.HelpPanel->SetBounds(0, 300, W - 8, 80);
  Fill(f.HelpLabel, f.HelpPanel);
  // Stands on top of the help area with a gap of 10, so HelpPanel must be placed first: at a
  // height of 212 the top is 300 - 212 - 10 = 78.
  f.FtpSettings->SetBounds(Half(W - f.FtpSettings->Width()),
                           f.HelpPanel->Top() - f.FtpSettings->Height() - 10, 368, 212);
  PlaceScriptChoice(f, W, H);
}

void DoResize(TMainForm& f) {
  // The label keeps its design distances to all four client edges.
  constexpr int kRightGap = 688 - 680, kBottomGap = 436 - 310 - 64;
  // The gaps come to 8 and 62: in a client area of 688 by 436 the label's right edge is at 680 and
  // its bottom edge at 374.
  f.FtpLabel->SetBounds(f.FtpLabel->Left(), f.FtpLabel->Top(),
                        f.ClientWidth() - f.FtpLabel->Left() - kRightGap,
                        f.ClientHeight() - f.FtpLabel->Top() - kBottomGap);
  ArrangeWindow(f);
}

void CentreAbortPanel(TMainForm& f) {
  f.AYS->SetBounds(Half(f.Width() - f.AYS->Width()), Half(f.Height() - f.AYS->Height()),
                   f.AYS->Width(), f.AYS->Height());
}
