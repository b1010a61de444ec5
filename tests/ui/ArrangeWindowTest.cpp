#include <gtest/gtest.h>

#include "TestEnvironment.h"
#include "app/ClosePaths.h"
#include "settings/RunDefaults.h"
#include "ui/ArrangeWindow.h"

class ArrangeWindowTest : public TRunTest {};

namespace {
struct Place {
  const char* name;
  int left, top, width, height;
};
}  // namespace

TEST_F(ArrangeWindowTest, TheRunSizeGivesTheDesignFigures) {
  Screen() = TScreen{1024, 768};
  ResetRunState();
  const std::array<Place, 12> places{{
      {"CloseButton", 241, 410, 217, 33},
      {"InstProgressBarPanel", 250, 410, 200, 25},
      {"ContinueButton", 241, 410, 217, 31},
      {"YesButton", 277, 250, 48, 36},
      {"NoButton", 375, 250, 48, 36},
      {"FtpSettings", 166, 78, 368, 212},
      {"CfgSeln", 5, 80, 680, 370},
      {"FileSelect", 11, 30, 350, 200},
      {"CfgFileHelp", 371, 30, 279, 100},
      {"ChosenOptionGroup", 5, 230, 670, 108},
      {"memoPanel", 0, 0, 694, 400},
      {"ProgressPanel", 0, 180, 692, 70},
  }};
  for (const auto& p : places) {
    TControl* c = form->Find(p.name);
    ASSERT_NE(c, nullptr) << p.name;
    EXPECT_EQ((std::array{c->Left(), c->Top(), c->Width(), c->Height()}),
              (std::array{p.left, p.top, p.width, p.height}))
        << p.name;
  }
  EXPECT_EQ(form->Left(), 162);
  EXPECT_EQ(form->Top(), 144);
  EXPECT_EQ(form->Memo->Width(), 694);
  EXPECT_EQ(form->Title->Left(), (700 - form->Title->Width()) / 2);
}

TEST_F(ArrangeWindowTest, AWindowLargerThanTheScreenStaysAtItsCorner) {
  Screen() = TScreen{640, 400};
  ResetRunState();
  EXPECT_EQ(form->Left(), 0);
  EXPECT_EQ(form->Top(), 0);
}

TEST_F(ArrangeWindowTest, ANarrowWindowPutsControlsLeftOfItsEdge) {
  ResetRunState();
  form->UserResize(201, 480);
  EXPECT_EQ(form->CloseButton->Left(), (201 - 217) / 2);
  EXPECT_EQ(form->CloseButton->Left(), -8);
  EXPECT_EQ(form->Left(), (Screen().Width - 201) / 2);
}

TEST_F(ArrangeWindowTest, TheAbortPanelIsCentredWithTruncation) {
  ResetRunState();
  form->UserResize(701, 481);
  bool canClose = true;
  ShutDown(canClose);
  EXPECT_FALSE(canClose);
  EXPECT_TRUE(form->AYS->Visible());
  EXPECT_EQ(form->AYS->Left(), (701 - 489) / 2);
  EXPECT_EQ(form->AYS->Top(), (481 - 106) / 2);
  EXPECT_TRUE(ScriptRun.AbortAsked);
}

TEST_F(ArrangeWindowTest, TheFtpLabelKeepsItsDistancesToTheClientEdges) {
  form->UserResize(800, 500);
  EXPECT_EQ(form->FtpLabel->Width(), 800 - 8);
  EXPECT_EQ(form->FtpLabel->Height(), 500 - 310 - 62);
}
