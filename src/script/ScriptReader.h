#pragma once
#include <string>

class TScriptLineReader;

// Reads an installation script: applies its directives, checks and stores its statement lines.
// True when the file exists and every line passed its check.
bool ReadScript(const std::string& path);
// The same for a script that is already open: every line until the reader's end.
bool ReadScriptLines(TScriptLineReader& reader);
