#include "gui/QtText.h"

#include "toolkit/EightBitText.h"

QString ToQt(const std::string& text) {
  return QString::fromStdString(EightBitToUtf8(text));
}

std::string FromQt(const QString& text) {
  return text.toStdString();
}

QColor ToQColor(TColor color) {
  color = ClassicColor(color);
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QString FamilyOf(const std::string& name) {
  // The window was laid out for Tahoma and Arial; Liberation Sans has Arial's metrics and comes
  // closest to both, where the system's usual stand-in would overflow the fixed-size controls.
  if (name == "Tahoma" || name == "Arial") return "Liberation Sans";
  return QString::fromStdString(name);
}

void UseSubstituteFonts() {
  QFont::insertSubstitutions("Liberation Sans", {"DejaVu Sans"});
}

QFont FontOf(const TControl& control) {
  QFont font(FamilyOf(control.FontName()));
  font.setPixelSize(std::max(1, control.FontPixels()));
  font.setBold(control.Bold());
  return font;
}
