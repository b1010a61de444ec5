#pragma once
#include <string>
#include <vector>

// Offers the other scripts of the program's folder; leaves the chosen path, or an empty path
// when there is no other script.
void SelectScriptFile(std::string& path);
// The other scripts that the choice offers, in the order the search finds them.
std::vector<std::string> FindOtherScripts();
// The "Proceed With Selected File" button's click handler.
void ChooseFile();
