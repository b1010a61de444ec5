#pragma once
#include <string>

// Offers the other scripts of the program's folder; leaves the chosen path, or an empty path
// when there is no other script.
void SelectScriptFile(std::string& path);
// The "Proceed With Selected File" button's click handler.
void ChooseFile();
