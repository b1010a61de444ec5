#pragma once
#include <string>

// Shows the named text file in the text-file pane with its web and mail links clickable;
// nothing when the file does not exist.
void ShowTextFile(const std::string& fileName);
