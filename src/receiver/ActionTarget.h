#pragma once
#include <string>

#include "receiver/CopyEnd.h"

// The target of a delete, a make-folder or a remove-folder statement, taken once from its mapped
// text: on the receiver when its first character is "#" (the actions' own side test, which
// differs from the copy routing's "#:\"), otherwise on this computer.
TCopyEnd MakeActionTarget(const std::string& mapped);
// The path a "FileConditional:" tests, taken once from its mapped text: on the receiver when it
// begins with "#:".
TCopyEnd MakeTestedPath(const std::string& mapped);
