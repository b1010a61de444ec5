#pragma once
#include <string>

// The script's file statements, given the text after the keyword, trimmed. A failure reports
// itself and sets the failure flag; the run goes on.
void DoCopyFile(const std::string& argument);
void DoDeleteFile(const std::string& argument);
void DoMkDir(const std::string& argument);
void DoRmDir(const std::string& argument);
