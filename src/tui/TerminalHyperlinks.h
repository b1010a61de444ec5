#pragma once
#include <functional>
#include <string>

// Whether the terminal described by the environment shows OSC 8 hyperlinks. Terminals that do
// not know the sequence may print it, so only those known to take it get it.
bool TerminalTakesHyperlinks(const std::function<const char*(const char*)>& environment);
