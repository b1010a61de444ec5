#pragma once
#include <string>

// Writes the in-memory log to "{folder}{title}_log.txt".
void SaveLogFile(const std::string& folder);
