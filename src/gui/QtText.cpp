#include "gui/QtText.h"

#include "util/EightBitText.h"

QString ToQt(const std::string& text) { return QString::fromStdString(EightBitToUtf8(text)); }

std::string FromQt(const QString& text) { return text.toStdString(); }

QColor ToQColor(TColor color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

void UseSubstituteFonts() {
  // The packages were laid out for Tahoma and Arial; Liberation Sans has Arial's metrics and
  // comes closest to both, where DejaVu Sans would overflow the fixed-size controls.
  for (const char* family : {"Tahoma", "Arial"})
    QFont::insertSubstitutions(family, {"Liberation Sans", "DejaVu Sans"});
}

QFont FontOf(const TControl& control) {
  QFont font(QString::fromStdString(control.FontName()));
  font.setPixelSize(std::max(1, control.FontPixels()));
  font.setBold(control.Bold());
  return font;
}
