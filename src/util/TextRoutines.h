#pragma once
#include <string>

#include "toolkit/Color.h"

// Text and number routines shared by the script reader, the interpreter and the set-up screens.
// Texts are 8-bit; "blanks" are the characters with codes 0 to 32.

bool IsBlank(char c);
std::string Trim(const std::string& text);
std::string TrimLeft(const std::string& text);
std::string TrimRight(const std::string& text);
bool StartsWith(const std::string& text, const std::string& prefix);
// Lower-cases ASCII letters only, as the receiver and the scripts' authors expect.
std::string AsciiLower(const std::string& text);
bool SameTextIgnoringCase(const std::string& a, const std::string& b);

// Keeps the digits and the first point, in their order; everything else is dropped.
std::string KeepNumberChars(const std::string& text);
// Digits with at most one point, and nothing else; the empty text counts as a plain number.
bool IsPlainNumber(const std::string& text);
// Reads digits around the first point; a "-" anywhere makes the value negative.
double TextToReal(const std::string& text);
// Not empty, at most maxLength characters, each a digit, "+" or "-".
bool IsIntegerText(const std::string& text, int maxLength);
// Value of a text that passed IsIntegerText; nullopt-like -1 when it holds no whole number
// (a sign alone, a sign after a digit), which callers treat as a failed check.
bool ParseWholeNumber(const std::string& text, long& value);

// Reads "{red},{green},{blue})"; black (0) when malformed.
TColor ParseRgb(const std::string& text);
// The same, false (and black) when the text is malformed.
bool TryParseRgb(const std::string& text, TColor& colour);

// Drops leading zeros of a trimmed text, keeping at least one character.
std::string StripLeadingZeros(const std::string& text);
