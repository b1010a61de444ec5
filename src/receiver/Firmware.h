#pragma once
#include <string>

// "LoadFw:": checks the firmware file and the download program, then hands the file over.
void DoLoadFw(const std::string& argument);
