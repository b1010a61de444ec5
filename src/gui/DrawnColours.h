#pragma once
#include <QColor>
#include <QPalette>

#include "toolkit/Control.h"

// The colours a control is drawn with. Where neither its text nor the surface under it has a
// colour of the package's, both are the desktop theme's, so that a dark theme stays legible;
// where the package set one of them, both are the model's, as the package's author saw them.
struct TDrawnColours {
  bool Desktop = true;
  QColor Text;
  QColor Background;
};
TDrawnColours DrawnColoursOf(const TControl& control);
// The desktop theme's palette with every role set, so that a widget takes none of its parent's.
QPalette DesktopPalette();
// A stretch of a pane's text: the pane's text colour for the desktop's, the theme's link colour
// for a link in a pane drawn in the desktop's colours.
QColor DrawnTextColour(const TControl& pane, TColor colour, bool link);
