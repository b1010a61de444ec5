#include <gtest/gtest.h>

#include "TestEnvironment.h"
#include "settings/RunDefaults.h"
#include "toolkit/Shell.h"
#include "ui/MessagePanes.h"

namespace {
struct Range {
  int start, end;
  bool operator==(const Range&) const = default;
};

std::vector<Range> LinksOf(const TRichEdit& pane) {
  std::vector<Range> ranges;
  for (const auto& format : pane.Formats())
    if (format.Link) ranges.push_back({format.Start, format.End});
  return ranges;
}
}  // namespace

class MarkLinksTest : public TRunTest {};

TEST_F(MarkLinksTest, MarksEachLinkUpToTheNextBlank) {
  struct Case {
    std::string text;
    std::string prefix;
    std::vector<Range> expected;
  };
  const std::string longLink = "http://" + std::string(150, 'x');
  const std::vector<Case> cases{
      {"see http://a.b and https://c.d now", "http", {{4, 14}, {19, 30}}},
      {"ends with http://x.org/a", "http", {{10, 24}}},
      {longLink, "http", {{0, 100}}},
      {"HTTP://shouted", "http", {}},
      {"mail mailto: me@x.org soon", "mailto:", {{5, 21}}},
      {"mailto:a b", "mailto:", {{0, 10}}},
  };
  for (const auto& c : cases) {
    TRichEditWithLinks& pane = *form->Memo;
    pane.Clear();
    pane.AddLine(c.text);
    MarkLinks(pane, c.text, 0, c.prefix);
    EXPECT_EQ(LinksOf(pane), c.expected) << c.text;
    for (const auto& format : pane.Formats()) {
      EXPECT_TRUE(format.Underline);
      EXPECT_EQ(format.Color, clBlue);
    }
  }
}

TEST_F(MarkLinksTest, HelpTextLinksSitOnTheSecondLine) {
  ResetRunState();
  ShowHelpText("Read http://example.org first");
  EXPECT_EQ(LinksOf(*form->HelpLabel), (std::vector<Range>{{7, 25}}));
  EXPECT_EQ(form->HelpLabel->Text().substr(7, 18), "http://example.org");
}

TEST_F(MarkLinksTest, OnlyALeftPressOnALinkOpensIt) {
  ResetRunState();
  std::vector<std::string> opened;
  SetShellLauncher([&](const TShellRequest& request) {
    opened.push_back(request.File);
    return 42;
  });
  ShowProgressMsg("Visit http://example.org today", true, -1);
  TRichEditWithLinks& pane = *form->ProgressLabel1;
  pane.Mouse(TMouseAction::Move, 8);
  pane.Mouse(TMouseAction::RightPress, 8);
  pane.Mouse(TMouseAction::LeftPress, 2);
  EXPECT_TRUE(opened.empty());
  pane.Mouse(TMouseAction::LeftPress, 8);
  EXPECT_EQ(opened, (std::vector<std::string>{"http://example.org"}));
}

TEST_F(MarkLinksTest, WithoutAHandlerAClickDoesNothing) {
  TRichEditWithLinks pane("Loose");
  pane.AddLine("http://x");
  MarkLinks(pane, "http://x", 0, "http");
  pane.Mouse(TMouseAction::LeftPress, 1);
  pane.AddLine("plain");
  EXPECT_EQ(pane.FormatAt(pane.PositionOf(1, 1)), nullptr);
}
