#pragma once
// What the Debian archive asks of the package, checked on the built .deb and on the tree it
// unpacks to (ROOT, holding usr/).
#include <filesystem>

// lintian finds no error and no warning in the file (a package, a .dsc or a .changes), and no
// override that is not needed.
void ExpectLintianClean(const std::filesystem::path& file);
// lintian finds no error and no warning, and each of the package's overrides gives its reason.
void ExpectLintianPasses(const std::filesystem::path& deb, const std::filesystem::path& root);
// Every ELF file: full RELRO, immediate binding, the stack protector, no symbol table or
// debugging sections; the program is position-independent.
void ExpectHardenedElfFiles(const std::filesystem::path& root);
// The machine-readable copyright file and the native changelog of the project's version.
void ExpectCopyrightAndChangelog(const std::filesystem::path& root);
// The AppStream data offers the program for a plugged-in receiver; it and the desktop entry
// pass their validators, and the manual page its linters.
void ExpectDesktopDataValid(const std::filesystem::path& root);
