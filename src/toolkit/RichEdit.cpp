/*
 * Keeps the pane's text as separate lines, and its formats as ranges of positions in the joined
 * text. Selecting only stores a range; SetSelFormat then applies a format to it, so Select must
 * come first. Changes to lines or formats are announced through Changed().
 */
#include "toolkit/RichEdit.h"

#include <algorithm>

void TRichEdit::Clear() {
  lines_.clear();
  formats_.clear();
  selStart_ = selLength_ = 0;
  Changed(TProperty::Lines);
}

void TRichEdit::AddLine(const std::string& line) {
  lines_.push_back(line);
  Changed(TProperty::Lines);
}

std::string TRichEdit::Text() const {
  std::string text;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // These two characters are the 2 that LineAndColumn and PositionOf add per line; the three
    // must agree.
    if (i > 0) text += "\r\n";
    text += lines_[i];
  }
  return text;
}

int TRichEdit::TextLength() const {
  return static_cast<int>(Text().size());
}

void TRichEdit::LineAndColumn(int position, int& line, int& column) const {
  int start = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const int length = static_cast<int>(lines_[i].size());
    if (position <= start + length || i + 1 == lines_.size()) {
      line = static_cast<int>(i);
      column = std::clamp(position - start, 0, length);
      return;
    }
    start += length + 2;
  }
  line = 0;
  column = 0;
}

int TRichEdit::PositionOf(int line, int column) const {
  int position = 0;
  for (int i = 0; i < line && i < static_cast<int>(lines_.size()); ++i)
    position += static_cast<int>(lines_[i].size()) + 2;
  return position + column;
}

void TRichEdit::Select(int start, int length) {
  selStart_ = std::max(0, start);
  selLength_ = std::max(0, length);
}

void TRichEdit::SetSelFormat(const TTextFormat& format) {
  if (selLength_ == 0) return;  // later lines start plain: nothing of the text changes
  const int start = selStart_, end = selStart_ + selLength_;
  // The new format replaces whatever covered the selection before.
  std::vector<TTextFormat> kept;
  for (const TTextFormat& old : formats_) {
    // End is exclusive, so ranges that merely touch the selection are kept whole.
    if (old.End <= start || old.Start >= end) {
      kept.push_back(old);
      continue;
    }
    // A range reaching past both sides is split: 0 to 10 with 3 to 6 selected leaves 0 to 3 and 6
    // to 10.
    if (old.Start < start) kept.push_back({old.Start, start, old.Link, old.Underline, old.Color});
    if (old.End > end) kept.push_back({end, old.End, old.Link, old.Underline, old.Color});
  }
  // A plain format is not stored, so FormatAt answers null there.
  if (format.Link || format.Underline || format.Color != FontColor()) {
    TTextFormat added = format;
    added.Start = start;
    added.End = end;
    kept.push_back(added);
  }
  std::sort(kept.begin(), kept.end(),
            [](const TTextFormat& a, const TTextFormat& b) { return a.Start < b.Start; });
  formats_ = std::move(kept);
  Changed(TProperty::Formats);
}

const TTextFormat* TRichEdit::FormatAt(int position) const {
  for (const TTextFormat& format : formats_)
    if (position >= format.Start && position < format.End) return &format;
  return nullptr;
}

void TRichEdit::Mouse(TMouseAction, int) {}
