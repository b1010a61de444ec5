#include "gui/QtText.h"

#include "util/EightBitText.h"

QString ToQt(const std::string& text) { return QString::fromStdString(EightBitToUtf8(text)); }

std::string FromQt(const QString& text) { return text.toStdString(); }

QColor ToQColor(TColor color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QFont FontOf(const TControl& control) {
  QFont font(QString::fromStdString(control.FontName()));
  font.setPixelSize(std::max(1, control.FontPixels()));
  font.setBold(control.Bold());
  return font;
}
