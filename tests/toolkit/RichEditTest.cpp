/*
 * Checks how a text pane maps lines to character positions and how formats set on a selection are
 * stored, split and cleared.
 */
#include <gtest/gtest.h>

#include "toolkit/RichEdit.h"

TEST(RichEdit, ALineBreakCountsTwoPositions) {
  TRichEdit pane("HelpLabel");
  pane.AddLine("");
  pane.AddLine("see http://x");
  EXPECT_EQ(pane.Text(), "\r\nsee http://x");
  EXPECT_EQ(pane.PositionOf(1, 4), 6);
  int line = -1, column = -1;
  pane.LineAndColumn(6, line, column);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(column, 4);
}

TEST(RichEdit, ANewFormatReplacesTheOldOneWhereTheyOverlap) {
  TRichEdit pane("Memo");
  pane.AddLine("0123456789");
  pane.Select(2, 6);
  pane.SetSelFormat(TTextFormat{0, 0, true, true, clBlue});
  pane.Select(4, 2);
  pane.SetSelFormat(TTextFormat{0, 0, false, false, pane.FontColor()});
  // The format over 2 to 8 is cut by the plain one over 4 to 6, which itself leaves no entry.
  ASSERT_EQ(pane.Formats().size(), 2u);
  EXPECT_EQ(pane.Formats()[0].Start, 2);
  EXPECT_EQ(pane.Formats()[0].End, 4);
  EXPECT_EQ(pane.Formats()[1].Start, 6);
  EXPECT_EQ(pane.Formats()[1].End, 8);
  EXPECT_EQ(pane.FormatAt(5), nullptr);
}

TEST(RichEdit, ClearingRemovesFormats) {
  TRichEdit pane("Memo");
  pane.AddLine("abc");
  pane.Select(0, 3);
  pane.SetSelFormat(TTextFormat{0, 0, true, true, clBlue});
  pane.Clear();
  pane.AddLine("abc");
  EXPECT_TRUE(pane.Formats().empty());
}
