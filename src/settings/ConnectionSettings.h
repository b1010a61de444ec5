#pragma once

// The user's connection choices, kept in "Stowmaster.ini" in the program's folder.
void LoadSettings();
void SaveSettings();
