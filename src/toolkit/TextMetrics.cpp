#include "toolkit/TextMetrics.h"

#include <cmath>

namespace {
TTextMeasure measure;
THeightMeasure heightMeasure;
}  // namespace

int TextWidth(const std::string& text, const TFontSpec& font) {
  if (measure) return measure(text, font);
  // An average character is a little over half as wide as the font is high.
  const double average = font.PixelHeight * (font.Bold ? 0.6 : 0.55);
  return static_cast<int>(std::lround(average * static_cast<double>(text.size())));
}

int TextHeight(const TFontSpec& font) {
  if (heightMeasure) return heightMeasure(font);
  return static_cast<int>(std::lround(font.PixelHeight * 1.25));
}

void SetTextMeasure(TTextMeasure newMeasure, THeightMeasure newHeight) {
  measure = std::move(newMeasure);
  heightMeasure = std::move(newHeight);
}

void ResetTextMeasure() {
  measure = nullptr;
  heightMeasure = nullptr;
}
