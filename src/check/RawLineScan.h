#pragma once
#include <string>
#include <vector>

#include "check/CheckFindings.h"

// Looks at a script's lines as the file holds them, before the reader changes them: lines over
// the length limit, the line the reader takes untrimmed after them, and bytes no text holds.
// The file is named in the findings as given.
std::vector<TFinding> ScanRawLines(const std::string& path, const std::string& shownName);

// The first byte below 0x20 other than a tab, as "0x.."; empty when there is none.
std::string FirstControlByte(const std::string& text);
