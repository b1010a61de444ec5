#pragma once
#include <QColor>
#include <QPalette>

// A dark desktop theme, as the window tests and the dark screenshots set it.
inline QPalette DarkPalette() {
  QPalette dark(QColor(0x3c, 0x3c, 0x3c), QColor(0x2b, 0x2b, 0x2b));
  dark.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
  dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
  dark.setColor(QPalette::ButtonText, QColor(0xf0, 0xf0, 0xf0));
  dark.setColor(QPalette::Highlight, QColor(0x2f, 0x65, 0xca));
  dark.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
  dark.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
  return dark;
}
