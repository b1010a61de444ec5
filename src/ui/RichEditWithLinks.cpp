/*
 * Formats the selection as a link and turns a left press on such a stretch into a callback with
 * its range and text.
 */
#include "ui/RichEditWithLinks.h"

void TRichEditWithLinks::SetSelLink(bool value) {
  TTextFormat format;
  format.Link = value;
  format.Underline = value;
  format.Color = value ? clBlue : FontColor();
  SetSelFormat(format);
}

void TRichEditWithLinks::Mouse(TMouseAction action, int position) {
  if (action != TMouseAction::LeftPress || !OnHyperlinkClicked) return;
  const TTextFormat* format = FormatAt(position);
  if (format == nullptr || !format->Link) return;
  const std::string text = Text();
  // The bounds are copied before the callback runs, because a handler may change the pane's
  // formats.
  const int cpMin = format->Start, cpMax = format->End;
  const std::string range =
      cpMin < static_cast<int>(text.size()) ? text.substr(cpMin, cpMax - cpMin) : std::string();
  OnHyperlinkClicked(*this, cpMin, cpMax, range);
}
