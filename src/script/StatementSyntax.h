#pragma once
#include <string>

// True when the line begins with exactly one statement keyword, no other keyword occurs in it,
// and a line that mentions "CopyFile" also holds " to ".
bool IsValidStatementLine(const std::string& line);
