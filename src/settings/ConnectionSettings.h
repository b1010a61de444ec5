#pragma once
#include <string>

// The user's connection choices, kept in "Stowmaster.ini" in the program's folder.
void LoadSettings();
void SaveSettings();
// The settings file in use: the package's, or the user's own copy of it once the package's
// could not be written.
std::string SettingsFilePath();
