#pragma once
#include <functional>
#include <string>

// Width in pixels of a text in a font, for controls that size themselves to their text. The core
// estimates; a front end installs its real font metrics.
struct TFontSpec {
  std::string Name;
  int PixelHeight;
  bool Bold;
};
using TTextMeasure = std::function<int(const std::string& text, const TFontSpec& font)>;
using THeightMeasure = std::function<int(const TFontSpec& font)>;

int TextWidth(const std::string& text, const TFontSpec& font);
int TextHeight(const TFontSpec& font);
void SetTextMeasure(TTextMeasure measure, THeightMeasure height = nullptr);
void ResetTextMeasure();
