#pragma once
#include <string>

// Asks the question with the Yes and No buttons and waits for the answer; true for Yes.
bool DoUserConditional(const std::string& question, const std::string& help);
// Tests whether the file or folder (a path ending in "\") exists, on the receiver for a
// receiver path, else on this computer.
bool DoFileConditional(const std::string& path, const std::string& help);

// The Yes and No buttons' click handlers.
void ChooseYes();
void ChooseNo();
