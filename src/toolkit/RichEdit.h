#pragma once
#include <string>
#include <vector>

#include "toolkit/Control.h"

// A stretch of text with its own look. Positions count from 0 in the control's text, in which a
// line break takes two positions (carriage return and line feed).
struct TTextFormat {
  int Start = 0;
  int End = 0;  // just after the last character
  bool Link = false;
  bool Underline = false;
  TColor Color = clWindowText;
};

enum class TMouseAction { LeftPress, LeftRelease, RightPress, Move, DoubleClick };

// A read-only multi-line rich-text pane: lines, a selection and character formats.
class TRichEdit : public TControl {
 public:
  explicit TRichEdit(std::string name) : TControl(TControlKind::RichEdit, std::move(name)) {
    SetColor(clWindow);
  }

  const std::vector<std::string>& Lines() const { return lines_; }
  void Clear();
  void AddLine(const std::string& line);
  // The whole text with CR LF between lines, as positions count it.
  std::string Text() const;
  int TextLength() const;
  // The line and column of a position; a position inside a line break counts as its line's end.
  void LineAndColumn(int position, int& line, int& column) const;
  int PositionOf(int line, int column) const;

  void Select(int start, int length);
  // Applies a format to the selection; with nothing selected it becomes the format of text added
  // later at the insertion point.
  void SetSelFormat(const TTextFormat& format);
  const std::vector<TTextFormat>& Formats() const { return formats_; }
  // The format that covers a position, or null for plain text.
  const TTextFormat* FormatAt(int position) const;

  bool ReadOnly = true;
  bool Border = true;
  bool VerticalScrollBar = false;

  // The user's mouse over a position of the text; overridden by panes that react to links.
  virtual void Mouse(TMouseAction action, int position);

 private:
  std::vector<std::string> lines_;
  std::vector<TTextFormat> formats_;
  int selStart_ = 0, selLength_ = 0;
};
