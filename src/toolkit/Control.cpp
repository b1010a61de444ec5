/*
 * Holds the state of a tree of controls and tells observers what changed. Apart from the font and
 * auto-size setters, a setter returns early when nothing differs; otherwise it stores the value
 * before it notifies, so observers read the new state. On an auto-sized control, a caption or font
 * change goes on through FitToContent to SetBounds, which may send a second notice and call
 * Resize.
 */
#include "toolkit/Control.h"

#include <algorithm>
#include <cmath>

#include "toolkit/TextMetrics.h"

TColor ClassicColor(TColor color) {
  switch (color) {
    case clWindow:
      return 0xFFFFFF;
    case clWindowText:
      return 0x000000;
    case clBtnFace:
      return 0xF0F0F0;
    default:
      // Dropping the top byte turns a system colour without a case above into a plain number:
      // clSystemColor | 1 becomes 0x000001.
      return color & 0xFFFFFF;
  }
}

TControl::TControl(TControlKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

TControl::~TControl() = default;

void TControl::Adopt(std::unique_ptr<TControl> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
}

// Searches depth first, each control before its children, so of two equal names the first in that
// order wins.
TControl* TControl::Find(const std::string& name) {
  if (name_ == name) return this;
  for (auto& child : children_)
    if (TControl* found = child->Find(name)) return found;
  return nullptr;
}

std::string SpokenText(const std::string& text) {
  // Without the cast, bytes above 127, as in UTF-8 text, would count as blanks where char is
  // signed.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  const auto first = std::find_if_not(text.begin(), text.end(), blank);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  // For text of blanks only, first is the end and last the beginning; the test keeps that reversed
  // range from the constructor.
  return first < last ? std::string(first, last) : std::string();
}

std::string TControl::SpokenName() const {
  if (!AccessibleName.empty()) return AccessibleName;
  return SpokenText(caption_);
}

void TControl::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Changed(TProperty::Visible);
}

bool TControl::Showing() const {
  for (const TControl* c = this; c != nullptr; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  // Compared before the fields are overwritten, so that a mere move does not call Resize.
  const bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Changed(TProperty::Bounds);
  if (resized) Resize();
}

void TControl::SetCaption(const std::string& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  Changed(TProperty::Caption);
  if (autoSize_) FitToContent();
}

void TControl::SetColor(TColor color) {
  if (color_ == color) return;
  color_ = color;
  Changed(TProperty::Color);
}

void TControl::SetFontColor(TColor color) {
  if (fontColor_ == color) return;
  fontColor_ = color;
  Changed(TProperty::Font);
}

int TControl::FontSize() const {
  // 11 pixels give 8.25, so 8 points; SetFontSize(8) gives 10.67, so 11 pixels again.
  return static_cast<int>(std::lround(fontPixels_ * 72.0 / 96.0));
}

void TControl::SetFont(const std::string& name, int pixels, bool bold) {
  fontName_ = name;
  fontPixels_ = pixels;
  bold_ = bold;
  Changed(TProperty::Font);
  if (autoSize_) FitToContent();
}

void TControl::SetFontPixels(int pixels) {
  SetFont(fontName_, pixels, bold_);
}

void TControl::SetFontSize(int points) {
  SetFontPixels(static_cast<int>(std::lround(points * 96.0 / 72.0)));
}

void TControl::SetAlignment(TAlignment alignment) {
  if (alignment_ == alignment) return;
  alignment_ = alignment;
  Changed(TProperty::Alignment);
}

void TControl::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  if (autoSize_) FitToContent();
}

void TControl::FitToContent() {
  const TFontSpec font{fontName_, fontPixels_, bold_};
  SetBounds(left_, top_, TextWidth(caption_, font), TextHeight(font));
}

void TControl::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Changed(TProperty::Enabled);
}

void TControl::Click() {
  if (OnClick) OnClick();
}

void TControl::AddObserver(TControlObserver* observer) {
  // The pointer is not owned, so an observer must be removed before it is destroyed. One added
  // twice is told twice, and RemoveObserver drops both entries.
  observers_.push_back(observer);
}

void TControl::RemoveObserver(TControlObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TControl::Changed(TProperty property) {
  // An observer may remove itself while being told; walk a copy.
  const auto observers = observers_;
  for (TControlObserver* observer : observers) observer->PropertyChanged(*this, property);
}
