#pragma once
#include <string>

// Why the folder given with --package cannot be a package, in one line that names it and says
// what to do; empty when it is a folder this user can read.
std::string PackageFolderProblem(const std::string& given);
