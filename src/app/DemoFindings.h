#pragma once
#include <string>
#include <vector>

// A finding of the package check that a --demo run shows: the script it is about, as the run
// names it, and the line to show, "{file}:{line}: {severity}: {text}".
struct TDemoFinding {
  std::string Script;
  std::string Line;
};

// The findings a --demo run is to show, found before the window is made.
void SetDemoFindings(std::vector<TDemoFinding> findings);
// In a --demo run, shows each finding about the script as a routine message, forced, so that
// the author watching the run sees it also in quiet display. Other runs show nothing.
void ShowDemoFindings(const std::string& script);
