/*
 * Checks how two decoders turn raw input into events: one takes single keys and edits the line as
 * they arrive, the other takes text already divided by line feeds. Kinds flattens the events into
 * one string, so a test can compare their order and text at once. A decoder keeps unfinished input
 * between Feed calls, so independent cases each build a new one.
 */
#include <gtest/gtest.h>

#include "tui/LineInput.h"

namespace {
std::string Kinds(const std::vector<TInputEvent>& events) {
  std::string kinds;
  for (const auto& e : events) {
    switch (e.Kind) {
      case TInputKind::Line:
        kinds += "L(" + e.Text + ")";
        break;
      case TInputKind::F1:
        kinds += "F1 ";
        break;
      case TInputKind::EndOfInput:
        kinds += "EOF ";
        break;
      // Edited adds nothing, so the expected strings do not depend on how many edit events the
      // keys cause.
      case TInputKind::Edited:
        break;
    }
  }
  return kinds;
}
}  // namespace

TEST(KeyDecoder, EditsTheLine) {
  const std::array<std::pair<std::string, std::string>, 7> cases{{
      {"yes\r", "L(yes)"},
      {"yx\x7f\r", "L(y)"},
      {"caf\xC3\xA9\x7f\x7f\r", "L(ca)"},  // Backspace takes a whole UTF-8 character
      {"abc\x15n\r", "L(n)"},              // Ctrl-U
      {"a\x01\x02\x1b[Ab\n", "L(ab)"},     // controls and an arrow key are dropped
      {"\x04", "EOF "},
      {"x\x04\r", "L(x)"},  // Ctrl-D ends input only on an empty line
  }};
  for (const auto& [keys, expected] : cases) {
    TKeyDecoder decoder;
    EXPECT_EQ(Kinds(decoder.Feed(keys, false)), expected) << keys;
  }
}

TEST(KeyDecoder, KnowsF1InEachTerminalsForm) {
  for (const std::string f1 : {"\x1bOP", "\x1b[11~", "\x1b[[A", "?"}) {
    TKeyDecoder decoder;
    EXPECT_EQ(Kinds(decoder.Feed(f1, false)), "F1 ") << f1.substr(1);
  }
  // With true as the second argument a question mark is ordinary text, even as the first key.
  TKeyDecoder password;
  EXPECT_EQ(Kinds(password.Feed("?a?\r", true)), "L(?a?)");
  TKeyDecoder split;  // a sequence cut across two reads
  const std::string first = Kinds(split.Feed("\x1b[1", false));
  EXPECT_EQ(first + Kinds(split.Feed("1~y\r", false)), "F1 L(y)");
}

TEST(KeyDecoder, KeepsALongLineWithinItsLimit) {
  TKeyDecoder decoder;
  const auto events = decoder.Feed(std::string(100000, 'x') + "\r", false);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().Text.size(), kMaxInputLine);
}

TEST(LineDecoder, SplitsLinesAndReadsAQuestionMarkAsF1) {
  TLineDecoder decoder;
  // The CR before the LF is not part of the text, and the unfinished "y" waits for the "es" of the
  // next call.
  EXPECT_EQ(Kinds(decoder.Feed("1\r\n?\ny")), "L(1)F1 ");
  EXPECT_EQ(Kinds(decoder.Feed("es\n\n")), "L(yes)L()");
  EXPECT_EQ(Kinds(decoder.Feed("tail")), "");
  EXPECT_EQ(Kinds(decoder.End()), "L(tail)EOF ");
}

TEST(LineDecoder, SurvivesJunkAndOverlongLines) {
  TLineDecoder decoder;
  std::string junk;
  for (int i = 0; i < 256; ++i) junk += static_cast<char>(i);
  const auto events = decoder.Feed(junk + junk + std::string(50000, 'a') + "\n");
  // The lines are bytes 0 to 9, then 11 to 255 with 0 to 9 of the second copy, then the rest with
  // the letters. A lone CR ends no line.
  ASSERT_EQ(events.size(), 3u);  // each copy of the junk holds a line feed
  EXPECT_EQ(events[2].Text.size(), kMaxInputLine);
  for (const auto& e : events)
    for (char c : e.Text) EXPECT_FALSE(static_cast<unsigned char>(c) < 32 || c == 0x7f);
}
