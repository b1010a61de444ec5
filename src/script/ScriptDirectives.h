#pragma once
#include <string>

// What a script line's directive did with the line.
enum class TDirectiveResult {
  None,       // the line begins with no directive
  Applied,    // the directive took effect and the line is done
  Statement,  // the line goes on as a statement line (a failed check, or a directive kept)
};

// Applies the directive that begins the line to the window and the run state; sets error when
// the directive reports a bad value itself.
TDirectiveResult ApplyDirective(const std::string& line, bool& error);
