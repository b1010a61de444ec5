#pragma once
#include <functional>
#include <string>
#include <vector>

// Starting other programs, in place of the system shell's "open" operation. A program is started
// with posix_spawn and no shell, its parameter passed as one argument, and is not waited for;
// a web or mail link goes to xdg-open. The result follows the shell's convention: greater than 32
// is success, 2 is "file not found", 3 "path not found", 5 "access denied", 8 "out of memory".
int ShellOpenFile(const std::string& file, const std::string& parameters,
                  const std::string& folder);

// What a test sees instead of a started program.
struct TShellRequest {
  std::string File;
  std::string Parameters;
  std::string Folder;
};
using TShellLauncher = std::function<int(const TShellRequest&)>;
void SetShellLauncher(TShellLauncher launcher);
void ResetShellLauncher();

// True for texts that name a web or mail address rather than a file.
bool IsLinkAddress(const std::string& text);
