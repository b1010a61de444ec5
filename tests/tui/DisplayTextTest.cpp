/*
 * Checks the steps that turn stored text into bytes for a terminal. ToDisplay settles the encoding
 * and removes control characters, and the width functions cut the result by screen columns, not
 * bytes. PaneLine splits a line of a pane where its link marks begin and end, and RenderLine joins
 * the pieces again, with or without hyperlink sequences. The last test covers the choice between
 * those two forms, made from environment variables.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "tui/DisplayText.h"
#include "tui/TerminalHyperlinks.h"
#include "ui/RichEditWithLinks.h"

TEST(DisplayText, ShowsUtf8AsItIsAndOtherTextAsWindows1252) {
  const std::array<std::pair<std::string, std::string>, 6> cases{{
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},  // valid UTF-8 stays
      {"caf\xE9", "caf\xC3\xA9"},      // é in Windows-1252
      {"\x80 5", "\xE2\x82\xAC 5"},    // the euro sign
      {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {"a\tb", "a b"},
  }};
  for (const auto& [input, expected] : cases) EXPECT_EQ(ToDisplay(input), expected) << input;
}

TEST(DisplayText, TakesOutControlCharactersSoNoTextCommandsTheTerminal) {
  EXPECT_EQ(ToDisplay("a\x1b]0;title\x07z"), "a]0;titlez");
  // Line breaks and DEL go too, so the result cannot leave its row.
  EXPECT_EQ(ToDisplay("a\x1b[2Jb\rc\nd\x7f"), "a[2Jbcd");
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
  // "31" would become part of \x9B.
  EXPECT_EQ(ToDisplay("x\xC2\x9B"
                      "31mred"),
            "x31mred");  // the C1 control CSI, as UTF-8
  // The length of 8 is given because a string built from the bare literal would stop at the zero
  // byte.
  EXPECT_EQ(ToDisplay(std::string("nul\0byte", 8)), "nulbyte");
}

TEST(DisplayText, MeasuresAndCutsByColumns) {
  EXPECT_EQ(DisplayWidth("abc"), 3);
  EXPECT_EQ(DisplayWidth("\xE6\x97\xA5\xE6\x9C\xAC"), 4);  // two wide characters
  EXPECT_EQ(FitWidth("caf\xC3\xA9 ok", 4), "caf\xC3\xA9");
  // Each character takes two columns, so a width of 3 holds one and leaves a column unused.
  EXPECT_EQ(FitWidth("\xE6\x97\xA5\xE6\x9C\xAC", 3), "\xE6\x97\xA5");
  EXPECT_EQ(FitWidthFromEnd("abcdef", 3), "def");
  EXPECT_EQ(FitWidth("", 5), "");
  // Broken UTF-8 is cut without running past the end.
  EXPECT_EQ(FitWidth("ab\xE6\x97", 10), "ab\xE6\x97");
}

TEST(DisplayText, SplitsPaneLinesAtLinksAndRendersThemAsHyperlinks) {
  TRichEditWithLinks pane("pane");
  pane.AddLine("");
  pane.AddLine("see http://x.org/a now");
  // The empty first line counts as two positions for its line break, and "see " is four more. The
  // address has 14 characters, so a length of 16 also marks the blank and the "n" after it.
  pane.Select(2 + 4, 16);
  pane.SetSelLink(true);
  // Clearing the link on an empty selection must leave the mark made above in place.
  pane.Select(0, 0);
  pane.SetSelLink(false);

  const TDisplayLine line = PaneLine(pane, 1);
  // The pieces are "see ", the marked text and "ow".
  ASSERT_EQ(line.size(), 3u);
  EXPECT_EQ(line[1].Text, "http://x.org/a n");
  EXPECT_EQ(line[1].Link, "http://x.org/a n");
  EXPECT_EQ(RenderLine(line, false), "see http://x.org/a now");
  // A link whose text holds a blank is no address to hand the terminal.
  EXPECT_EQ(RenderLine(line, true), "see http://x.org/a now");

  TRichEditWithLinks clean("clean");
  clean.AddLine("go http://x.org/a");
  clean.Select(3, 14);
  clean.SetSelLink(true);
  EXPECT_EQ(RenderLine(PaneLine(clean, 0), true),
            "go \x1b]8;;http://x.org/a\x1b\\http://x.org/a\x1b]8;;\x1b\\");
  // "go " uses three of the five columns, which leaves "ht" of the link. Only the visible text is
  // cut: the address stays whole and the closing sequence is still written.
  EXPECT_EQ(RenderLine(PaneLine(clean, 0), true, 5),
            "go \x1b]8;;http://x.org/a\x1b\\ht\x1b]8;;\x1b\\");
}

TEST(DisplayText, DecodesAWindows1252LineAlikeInEveryPiece) {
  TRichEditWithLinks pane("pane");
  pane.AddLine("\xE9t\xE9 http://a.b/");
  // Positions count the stored bytes, where each accented letter is one: three letters and a blank
  // come before the 11 characters of the address.
  pane.Select(4, 11);
  pane.SetSelLink(true);
  EXPECT_EQ(RenderLine(PaneLine(pane, 0), false), "\xC3\xA9t\xC3\xA9 http://a.b/");
}

TEST(TerminalHyperlinks, OnlyTerminalsKnownToTakeThem) {
  using TEnv = std::map<std::string, std::string>;
  // A new enough VTE_VERSION is not sufficient by itself: the same 6800 is refused when TERM is
  // "dumb" or TMUX is set.
  const std::array<std::pair<TEnv, bool>, 7> cases{{
      {{{"TERM", "xterm-256color"}, {"VTE_VERSION", "6800"}}, true},
      {{{"TERM", "xterm-256color"}, {"VTE_VERSION", "4200"}}, false},
      {{{"TERM", "xterm-kitty"}}, true},
      {{{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "WezTerm"}}, true},
      {{{"TERM", "linux"}}, false},
      {{{"TERM", "dumb"}, {"VTE_VERSION", "6800"}}, false},
      {{{"TERM", "xterm-256color"}, {"VTE_VERSION", "6800"}, {"TMUX", "/tmp/t"}}, false},
  }};
  for (const auto& [env, expected] : cases) {
    // The lookup reads the row, not the real environment, so the result does not depend on where
    // the tests run. Like getenv, it gives null for a name that is not set.
    const bool takes = TerminalTakesHyperlinks([&env](const char* name) -> const char* {
      auto it = env.find(name);
      return it == env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(takes, expected) << env.at("TERM");
  }
}
