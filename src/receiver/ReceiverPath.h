#pragma once
#include <string>

enum class TPathRole { Source, Destination };

// Turns a path as the script writes it into the local or receiver path to act on.
std::string MapScriptPath(const std::string& path, TPathRole role);
// Test mode: every "#:\ProgramFiles" and "#:/ProgramFiles" of a statement line becomes
// the same path under "TProgramFiles".
std::string RedirectToTestFolder(const std::string& line);
