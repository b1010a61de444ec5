#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <string>

#include "toolkit/Control.h"

// Conversions between the core's 8-bit texts and colours and Qt's.
QString ToQt(const std::string& text);
std::string FromQt(const QString& text);
QColor ToQColor(TColor color);
QFont FontOf(const TControl& control);
// The font family to draw a model's font name with.
QString FamilyOf(const std::string& name);
// Maps the fonts the window was designed with onto fonts this system has.
void UseSubstituteFonts();
