#pragma once
#include <string>

class TScriptLineReader;

// Reads an installation script: applies its directives, checks and stores its statement lines.
// True when the file exists and every line passed its check.
bool ReadScript(const std::string& path);
// The same for a script that is already open: every line until the reader's end, or until the
// first statement line past the capacity of 1000, which fails the read.
bool ReadScriptLines(TScriptLineReader& reader);
// The message for a statement line past the capacity.
std::string CapacityMessage(const std::string& line);
