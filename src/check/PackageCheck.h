#pragma once
#include <ostream>
#include <string>

// Checks a package's scripts the way a run reads them, without contacting a receiver, writing
// a file or showing a window. Findings go to err, one a line in the form compilers use, then a
// one-line summary to out. The package folder is packageFolder, else the script's folder, else
// the current one. Returns 0 without errors, 1 with errors, 2 when the script cannot be read.
int CheckPackage(const std::string& packageFolder, const std::string& scriptArgument,
                 std::ostream& out, std::ostream& err);

// The same for a package archive, read from a private copy of its package root that is removed
// before the check returns. Files are named "FILE.zip:Top/Stowmaster.cfg". Returns 2 when the
// archive is refused.
int CheckPackageArchive(const std::string& archive, const std::string& scriptArgument,
                        std::ostream& out, std::ostream& err);
