/*
 * Trims, compares and converts 8-bit text without the locale having a say. The number readers
 * build on KeepNumberChars and IsDigit, and the colour reader takes its text apart one component
 * at a time through IsIntegerText and ParseWholeNumber. No state is kept between calls; failure
 * shows in a false result or, for ParseRgb, as black.
 */
#include "util/TextRoutines.h"

#include <cctype>
#include <cmath>

bool IsBlank(char c) {
  // Where char is signed, bytes from 0x80 up are negative and would count as blanks without the
  // cast.
  return static_cast<unsigned char>(c) <= 32;
}

std::string TrimLeft(const std::string& text) {
  std::size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  return text.substr(first);
}

std::string TrimRight(const std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return text.substr(0, end);
}

std::string Trim(const std::string& text) {
  return TrimLeft(TrimRight(text));
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  // A text shorter than the prefix compares as unequal, so it needs no length check.
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::string AsciiLower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  return AsciiLower(a) == AsciiLower(b);
}

static bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string KeepNumberChars(const std::string& text) {
  std::string kept;
  bool pointSeen = false;
  for (char c : text) {
    if (IsDigit(c)) {
      kept += c;
    } else if (c == '.' && !pointSeen) {
      kept += c;
      pointSeen = true;
    }
  }
  return kept;
}

bool IsPlainNumber(const std::string& text) {
  const std::string trimmed = Trim(text);
  // Whatever KeepNumberChars drops makes the two differ: "1.2.3" comes back as "1.23" and fails,
  // and so does any sign.
  return trimmed == KeepNumberChars(trimmed);
}

// Reads a run of digits as a whole number; digits beyond what a 32-bit value holds keep
// multiplying in double precision instead of overflowing.
static double DigitsValue(const std::string& digits) {
  double value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// "-12.50" gives the whole part "12" and the fraction "50", so 50 / 100 + 12 = 12.5, then negated.
// Fraction digits after the ninth are cut off, not rounded; a text without digits gives zero.
double TextToReal(const std::string& text) {
  const bool negative = text.find('-') != std::string::npos;
  const std::string number = KeepNumberChars(text);
  const std::size_t point = number.find('.');
  const std::string whole = number.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : number.substr(point + 1, 9);
  double value = 0;
  if (!fraction.empty())
    value = DigitsValue(fraction) / std::pow(10.0, static_cast<double>(fraction.size()));
  if (!whole.empty()) value += DigitsValue(whole);
  return negative ? -value : value;
}

// Signs pass at any place, so "1-2" is accepted here and refused only by ParseWholeNumber.
bool IsIntegerText(const std::string& text, int maxLength) {
  if (text.empty() || static_cast<int>(text.size()) > maxLength) return false;
  for (char c : text)
    if (!IsDigit(c) && c != '+' && c != '-') return false;
  return true;
}

// value is written only on success; a caller's earlier value survives a false.
bool ParseWholeNumber(const std::string& text, long& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  long result = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
    // Tested before multiplying, so the largest result is 1000000009, which fits even a 32-bit
    // long.
    if (result > 100000000) return false;  // far beyond any caller's range
    result = result * 10 + (text[i] - '0');
  }
  value = negative ? -result : result;
  return true;
}

// One colour component: one to three characters before the separator, a whole number.
static bool TakeComponent(std::string& rest, char separator, long& value) {
  const std::size_t at = rest.find(separator);
  if (at == std::string::npos || at < 1 || at > 3) return false;
  const std::string digits = rest.substr(0, at);
  if (!IsIntegerText(digits, 3) || !ParseWholeNumber(digits, value)) return false;
  // The component and its separator are removed only on success, leaving rest at the start of the
  // next one.
  rest.erase(0, at + 1);
  return true;
}

bool TryParseRgb(const std::string& text, TColor& colour) {
  std::string rest = text;
  long red = 0, green = 0, blue = 0;
  // Set before any parsing, so every failure leaves black, and ParseRgb can ignore the result.
  colour = 0;
  if (!TakeComponent(rest, ',', red) || !TakeComponent(rest, ',', green) ||
      !TakeComponent(rest, ')', blue))
    return false;
  // Three characters can also hold -99 to 999; the value wraps into 0 to 255, so 300 becomes 44
  // and -1 becomes 255. Red is the lowest byte: "255,128,0)" gives 255 + 256 * 128 = 33023.
  auto low = [](long v) { return static_cast<TColor>(((v % 256) + 256) % 256); };
  colour = low(red) + 256 * low(green) + 65536 * low(blue);
  return true;
}

TColor ParseRgb(const std::string& text) {
  TColor colour = 0;
  TryParseRgb(text, colour);
  return colour;
}

std::string StripLeadingZeros(const std::string& text) {
  std::string stripped = Trim(text);
  while (stripped.size() >= 2 && stripped[0] == '0') stripped.erase(0, 1);
  return stripped;
}
