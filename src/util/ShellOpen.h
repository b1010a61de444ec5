#pragma once
#include <string>

class TControl;

// Opens a file (starts a program) with the given parameters and working folder, shown
// minimised and without taking the focus, not waited for. message becomes "OK" or the reason
// for a failure; for a result the shell does not name, it keeps what the caller passed.
void ShellOpen(const std::string& file, const std::string& parameters, const std::string& folder,
               TControl* owner, std::string& message);

// The message for a shell result code, or null for codes that have none.
const char* ShellResultMessage(int result);
