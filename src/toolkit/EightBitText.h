#pragma once
#include <string>

// Texts stay 8-bit in the core. Front ends show them as UTF-8 when they are valid UTF-8, and
// otherwise read each byte as Windows-1252, the code page the packages were written in.
bool IsValidUtf8(const std::string& text);
std::string EightBitToUtf8(const std::string& text);
