#pragma once
#include <string>

// "ShowMessage:" and the message part of "ShowErrorMessage:": the message, an optional help
// text after "&&", an optional pause in seconds in "[...]"; the run stands still for the pause.
void DoShowMessage(const std::string& argument);
