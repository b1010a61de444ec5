/*
 * State changes of the simple controls. Setters bring the value into range, store it and then
 * announce it, several of them returning early when nothing changed, so that repeated calls cause
 * no extra notices.
 */
#include "toolkit/StandardControls.h"

void TRadioGroup::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  // A choice beyond the new list is dropped: index 3 becomes -1 when only three items remain.
  if (itemIndex_ >= static_cast<int>(items_.size())) itemIndex_ = -1;
  Changed(TProperty::Items);
}

void TRadioGroup::SetItemIndex(int index) {
  if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
  if (itemIndex_ == index) return;
  itemIndex_ = index;
  Changed(TProperty::ItemIndex);
}

std::string TRadioGroup::SpokenItemName(std::size_t index) const {
  const std::string text = index < items_.size() ? SpokenText(items_[index]) : std::string();
  // The item's own text comes first; the accessible name serves only items without any.
  if (!text.empty() || index >= ItemAccessibleNames.size()) return text;
  return ItemAccessibleNames[index];
}

void TRadioGroup::Choose(int index) {
  // The index is set before Click(), which runs even when this item was already chosen.
  SetItemIndex(index);
  Click();
}

void TEdit::SetText(const std::string& text) {
  // A MaxLength of 0 means no limit; otherwise it counts bytes.
  const std::string kept = MaxLength > 0 ? text.substr(0, MaxLength) : text;
  if (kept == Caption()) return;
  SetCaption(kept);
  if (OnChange) OnChange();
}

void TMaskEdit::SetText(const std::string& text) {
  // Always positions_ long, with a space for each character refused: with five positions, "1a+"
  // becomes "1 +" and two more spaces.
  std::string masked(positions_, ' ');
  for (int i = 0; i < positions_ && i < static_cast<int>(text.size()); ++i) {
    const char c = text[i];
    if ((c >= '0' && c <= '9') || c == '+' || c == '-') masked[i] = c;
  }
  TEdit::SetText(masked);
}

void TMemo::SetLines(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  Changed(TProperty::Lines);
}

void TMemo::AddLine(const std::string& line) {
  lines_.push_back(line);
  Changed(TProperty::Lines);
}

void TProgressBar::SetPosition(int position) {
  if (position < Min) position = Min;
  if (position > Max) position = Max;
  if (position_ == position) return;
  position_ = position;
  Changed(TProperty::Position);
}

void TImage::SetPicture(int width, int height, std::vector<unsigned char> rgb) {
  pictureWidth_ = width;
  pictureHeight_ = height;
  rgb_ = std::move(rgb);
  Changed(TProperty::Picture);
  if (AutoSize()) FitToContent();
}
