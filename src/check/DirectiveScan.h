#pragma once
#include <string>
#include <vector>

#include "check/CheckFindings.h"
#include "check/ScriptLines.h"
#include "check/StatementFileScan.h"

// A directive line that took effect, with the script it stands in.
struct TPlacedDirective {
  std::string File;  // as findings name it
  int Line = 0;
  std::string Text;
};

// Directives that the run accepts but the author cannot have meant: a colour that the run
// turns black because it is malformed, a log folder that no log can be written to.
std::vector<TFinding> ScanDirectives(const TScriptLines& script,
                                     const std::vector<TStoredLine>& directives);

// With the window as the reads left it: a pane whose text and background directives gave it
// one colour. The directives are those of every read, in the order they were applied.
std::vector<TFinding> ScanColourPairs(const std::vector<TPlacedDirective>& directives);
