#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "toolkit/Form.h"
#include "toolkit/StandardControls.h"

namespace {
struct Recorder : TControlObserver {
  std::vector<TProperty> seen;
  void PropertyChanged(TControl&, TProperty property) override { seen.push_back(property); }
};
}  // namespace

TEST(Controls, ChangesAreReportedOnceAndOnlyWhenTheValueChanges) {
  TLabel label("Title");
  Recorder recorder;
  label.AddObserver(&recorder);
  label.SetCaption("Unknown TAP");
  label.SetCaption("Unknown TAP");
  label.Hide();
  label.Hide();
  EXPECT_EQ(recorder.seen, (std::vector<TProperty>{TProperty::Caption, TProperty::Visible}));
  label.RemoveObserver(&recorder);
}

TEST(Controls, AControlIsShowingOnlyWhenItsParentsAreVisible) {
  TPanel panel("HelpPanel");
  auto* pane = panel.Add<TLabel>("HelpLabel");
  panel.Hide();
  EXPECT_TRUE(pane->Visible());
  EXPECT_FALSE(pane->Showing());
  EXPECT_EQ(panel.Find("HelpLabel"), pane);
}

TEST(Controls, FontSizeInPointsAtNinetySixPixelsPerInch) {
  TLabel label("Title");
  label.SetFontSize(24);
  EXPECT_EQ(label.FontPixels(), 32);
  EXPECT_EQ(label.FontSize(), 24);
}

TEST(Controls, MaskEditKeepsDigitsAndSignsInItsPositions) {
  TMaskEdit edit("IPA1", 3);
  int changes = 0;
  edit.OnChange = [&] { ++changes; };
  const std::array<std::pair<const char*, const char*>, 5> cases{{
      {"192", "192"},
      {"1", "1  "},
      {"+-5", "+-5"},
      {"a2b", " 2 "},
      {"12345", "123"},
  }};
  for (const auto& [typed, expected] : cases) {
    edit.SetText(typed);
    EXPECT_EQ(edit.Text(), expected) << typed;
  }
  EXPECT_EQ(changes, 5);
}

TEST(Controls, RadioGroupChoiceRunsTheClickHandler) {
  TRadioGroup group("CommsSeln");
  group.SetItems({"a", "b", "c"});
  int clicks = 0;
  group.OnClick = [&] { ++clicks; };
  group.SetItemIndex(1);
  group.Choose(2);
  EXPECT_EQ(group.ItemIndex(), 2);
  EXPECT_EQ(clicks, 1);
  group.SetItemIndex(7);
  EXPECT_EQ(group.ItemIndex(), -1);
}

TEST(Controls, FormCloseAsksFirstAndClosesOnce) {
  TForm form("MainForm");
  bool allow = false;
  int closes = 0;
  form.OnCloseQuery = [&](bool& canClose) { canClose = allow; };
  form.OnClose = [&] { ++closes; };
  EXPECT_FALSE(form.Close());
  allow = true;
  EXPECT_TRUE(form.Close());
  EXPECT_TRUE(form.Close());
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(form.Closed());
}

TEST(Controls, FormActivatesOnlyOnce) {
  TForm form("MainForm");
  int runs = 0;
  form.OnActivate = [&] { ++runs; };
  form.Activate();
  form.Activate();
  EXPECT_EQ(runs, 1);
}
