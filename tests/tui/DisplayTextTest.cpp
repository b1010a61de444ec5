/*
 * Checks how text is made ready for the terminal: decoded to UTF-8, stripped of control
 * characters, measured in columns, split at its links, wrapped and rendered. PaneLine and
 * PlainLine make a TDisplayLine, WrapLine cuts one into rows, and RenderLine turns a row back into
 * a string, with hyperlink escapes if asked. A further test covers the choice, made from
 * environment variables, of whether the terminal takes such escapes. The tests share no state.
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
  EXPECT_EQ(ToDisplay("a\x1b[2Jb\rc\nd\x7f"), "a[2Jbcd");
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
  // 3 and 1 would become part of \x9B.
  EXPECT_EQ(ToDisplay("x\xC2\x9B"
                      "31mred"),
            "x31mred");  // the C1 control CSI, as UTF-8
  // The length is given because a string built from the bare literal would end at the zero byte,
  // after "nul".
  EXPECT_EQ(ToDisplay(std::string("nul\0byte", 8)), "nulbyte");
}

TEST(DisplayText, MeasuresAndCutsByColumns) {
  EXPECT_EQ(DisplayWidth("abc"), 3);
  EXPECT_EQ(DisplayWidth("\xE6\x97\xA5\xE6\x9C\xAC"), 4);  // two wide characters
  EXPECT_EQ(FitWidth("caf\xC3\xA9 ok", 4), "caf\xC3\xA9");
  // The second character would need columns 3 and 4, so the result is only two columns wide.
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
  // Positions run through the whole pane, and a line end counts as two: 2 for the empty first line
  // plus 4 for "see ". The address has 14 characters, so 16 takes in " n" as well.
  pane.Select(2 + 4, 16);
  pane.SetSelLink(true);
  // Clearing the link on an empty selection must leave the one set above, or the line would not
  // come out in three pieces.
  pane.Select(0, 0);
  pane.SetSelLink(false);

  const TDisplayLine line = PaneLine(pane, 1);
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
  // "go " uses three of the five columns, leaving two for "ht". The escapes take no columns, the
  // target stays whole, and the closing escape is still written.
  EXPECT_EQ(RenderLine(PaneLine(clean, 0), true, 5),
            "go \x1b]8;;http://x.org/a\x1b\\ht\x1b]8;;\x1b\\");
}

TEST(DisplayText, DecodesAWindows1252LineAlikeInEveryPiece) {
  TRichEditWithLinks pane("pane");
  pane.AddLine("\xE9t\xE9 http://a.b/");
  // Positions count the undecoded bytes, one for each é, so the address starts at 4; counted in
  // UTF-8 it would start at 6.
  pane.Select(4, 11);
  pane.SetSelLink(true);
  EXPECT_EQ(RenderLine(PaneLine(pane, 0), false), "\xC3\xA9t\xC3\xA9 http://a.b/");
}

TEST(TerminalHyperlinks, OnlyTerminalsKnownToTakeThem) {
  using TEnv = std::map<std::string, std::string>;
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
    // Stands in for getenv, with null for an unset variable. The pointer stays good because env
    // outlives the call.
    const bool takes = TerminalTakesHyperlinks([&env](const char* name) -> const char* {
      auto it = env.find(name);
      return it == env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(takes, expected) << env.at("TERM");
  }
}

namespace {
std::vector<std::string> Rows(const std::string& text, int columns, bool atBlanks, int indent = 0) {
  std::vector<std::string> rows;
  for (const TDisplayLine& row : WrapLine(PlainLine(text), columns, atBlanks, indent))
    rows.push_back(RenderLine(row, false));
  return rows;
}
}  // namespace

TEST(DisplayText, WrapsAtBlanksWithoutCuttingAWord) {
  using TRows = std::vector<std::string>;
  const struct {
    const char* text;
    int columns;
    bool atBlanks;
    // Set before every row but the first and counted in its width: 12 columns less 4 leave 8, too
    // few for "that wraps".
    int indent;
    TRows rows;
  } cases[] = {
      {"short", 10, true, 0, {"short"}},
      {"", 10, true, 0, {""}},
      {"one two three four", 9, true, 0, {"one two", "three", "four"}},
      {"exactly10 next", 9, true, 0, {"exactly10", "next"}},  // the break on the blank after
      {"a  b", 2, true, 0, {"a ", "b"}},                      // one blank taken per break
      {"averyverylongword x", 8, true, 0, {"averyver", "ylongwor", "d x"}},
      {"one two three four", 9, false, 0, {"one two t", "hree four"}},
      {"help text that wraps", 12, true, 4, {"help text", "    that", "    wraps"}},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
       3,
       false,
       0,
       {"\xE6\x97\xA5", "\xE6\x9C\xAC", "\xE8\xAA\x9E"}},  // wide characters are not split
      {"ab", 0, false, 0, {"a", "b"}},                     // no room: a character a row
  };
  for (const auto& c : cases)
    EXPECT_EQ(Rows(c.text, c.columns, c.atBlanks, c.indent), c.rows)
        << c.text << " at " << c.columns;
}

TEST(DisplayText, AWrappedMessageJoinedWithBlanksIsTheMessageAndKeepsItsLinks) {
  const std::string message =
      "Unable to log onto server - check your firewall is allowing access by Stowmaster, your "
      "server is on, and that you entered correct settings, then close Stowmaster and try again";
  // Joining restores the message only while no word is wider than the row, since a cut word would
  // gain a blank; the longest here has 11 characters.
  for (int columns : {80, 40, 17}) {
    std::string joined;
    for (const std::string& row : Rows(message, columns, true)) {
      EXPECT_LE(DisplayWidth(row), columns) << row;
      joined += (joined.empty() ? "" : " ") + row;
    }
    EXPECT_EQ(joined, message) << columns;
  }
  const TDisplayLine linked{{"see ", ""}, {"http://x.org/a", "http://x.org/a"}, {" now", ""}};
  const auto rows = WrapLine(linked, 10, true);
  ASSERT_EQ(rows.size(), 3u);
  // The row shows the address's first ten columns, but its link keeps the full target.
  EXPECT_EQ(RenderLine(rows[1], true), "\x1b]8;;http://x.org/a\x1b\\http://x.o\x1b]8;;\x1b\\");
}
