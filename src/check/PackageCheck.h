#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "check/CheckFindings.h"

// Checks a package's scripts the way a run reads them, without contacting a receiver, writing
// a file or showing a window. Findings go to err, one a line in the form compilers use, then a
// one-line summary to out. The package folder is packageFolder, else the script's folder, else
// the current one. Returns 0 without errors, 1 with errors, 2 when the script cannot be read.
int CheckPackage(const std::string& packageFolder, const std::string& scriptArgument,
                 std::ostream& out, std::ostream& err);

// A finding with the script whose check gave it, named as the run names it.
struct TScriptFinding {
  std::string Script;
  TFinding Finding;
};

// The same check for a run that shows its findings: every finding, files named from the
// package folder; nothing is printed. Empty when the package cannot be checked.
std::vector<TScriptFinding> PackageFindings(const std::string& packageFolder,
                                            const std::string& scriptArgument);

// For a --demo run: the findings that the run's own messages do not give, handed to the run.
void PrepareDemoFindings(const std::string& packageFolder, const std::string& scriptArgument);

// The same for a package archive, read from a private copy of its package root that is removed
// before the check returns. Files are named "FILE.zip:Top/Stowmaster.cfg". Returns 2 when the
// archive is refused.
int CheckPackageArchive(const std::string& archive, const std::string& scriptArgument,
                        std::ostream& out, std::ostream& err);
