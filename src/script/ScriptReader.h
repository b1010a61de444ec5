#pragma once
#include <string>

// Reads an installation script: applies its directives, checks and stores its statement lines.
// True when the file exists and every line passed its check.
bool ReadScript(const std::string& path);
