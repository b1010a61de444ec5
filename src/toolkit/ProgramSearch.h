#pragma once
#include <string>

// The program file that a command's first word names, as the system would run it: a word with
// "/" is that file (relative to the working folder); any other word is the first executable
// file of that name in the folders of PATH. Empty folders in PATH are skipped, so a program is
// never picked up from whatever the working folder happens to be. The result is an absolute
// path; empty when there is none, with reason "not found" or "permission denied".
std::string FindProgram(const std::string& word, std::string& reason);
