#pragma once
#include <string>

// Writes the in-memory log to "{folder}{title}_log.txt".
void SaveLogFile(const std::string& folder);
// Why the log could not be written to that folder when the window closes, or "" when it can:
// checked at the end of the run, while the user can still read a message about it.
std::string LogFileProblem(const std::string& folder);
// The folder the log goes to: the one given, unless it exists and cannot be written (a
// read-only package); then the user's own folder for the package.
std::string LogFolderInUse(const std::string& folder);
