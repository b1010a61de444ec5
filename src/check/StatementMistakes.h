#pragma once
#include <vector>

#include "check/CheckFindings.h"
#include "check/ScriptLines.h"
#include "check/StatementFileScan.h"

// Statement lines that the run accepts and then carries out otherwise than the author can have
// meant: copies that the routing keeps on the PC, a ":NoOverwrite" the run does not see or that
// takes a character with it, a destination cut short, paths that test mode does not redirect,
// outcome text files the package lacks, lines the statement table leaves out, and lines after
// a ShowErrorMessage: that are never reached. Uses the run state the reads left.
std::vector<TFinding> ScanStatementMistakes(const TScriptLines& script,
                                            const std::vector<TStoredLine>& lines);
