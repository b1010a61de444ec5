#pragma once
#include <string>
#include <vector>

#include "check/CheckFindings.h"

// A statement line as the reader stored it, with the number of its line in the file.
struct TStoredLine {
  int Line = 0;
  std::string Text;
};

// Looks at what the statements name, with the run state that the read left: local files the
// package must hold, and receiver paths as the receiver will be sent them.
std::vector<TFinding> ScanStatementFiles(const std::vector<TStoredLine>& lines,
                                         const std::string& shownName);
