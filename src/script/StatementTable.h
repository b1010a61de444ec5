#pragma once
#include <functional>

// Turns the stored statement lines into the flat statement table with jumps. The optional
// callback hears the number of each ScriptLines entry before it is added, so that a tool can
// tell which line a build error stopped at.
bool BuildStatementTable(const std::function<void(int entry)>& entryStarting = {});
