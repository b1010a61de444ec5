// Stowmaster: installs a package of files onto a Topfield receiver.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/PackageLock.h"
#include "app/PrivateFolder.h"
#include "app/Program.h"
#include "app/ProgramLocale.h"
#include "check/PackageCheck.h"
#include "gui/DisplayProbe.h"
#include "gui/GuiFrontEnd.h"
#include "toolkit/ProcessExit.h"
#include "tui/ConsoleFrontEnd.h"

namespace {
// Whether someone can answer the terminal's prompts: a person at a terminal, or a pipe or file.
bool InputCanAnswer() {
  struct stat input {};
  if (isatty(STDIN_FILENO) == 1) return true;
  return fstat(STDIN_FILENO, &input) == 0 &&
         (S_ISFIFO(input.st_mode) || S_ISREG(input.st_mode) || S_ISSOCK(input.st_mode));
}

// False, with a line for the user, when the window cannot be opened.
bool UseWindow(const TProgramOptions& options) {
  if (options.Console) return false;
  std::string why;
  if (WindowCanBeOpened(why)) return true;
  std::cerr << "stowmaster: no window can be opened (" << why << ")";
  return false;
}
// A run that returns here rather than through the exit routine removes what that removes.
int EndRun(int status) {
  RunExitCleanups();
  return status;
}

// The executable's own path, whatever the command line called it.
std::string ExecutablePath(const char* argv0) {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return argv0;
  return std::string(path, static_cast<std::size_t>(length));
}
}  // namespace

int main(int argc, char** argv) {
  UseProgramLocale();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  TProgramOptions options;
  const int status =
      PrepareProgram(arguments, ExecutablePath(argv[0]), std::cout, std::cerr, options);
  if (status >= 0) return status;
  // A run that ended without its controlled ending (a crash, a kill) left its unpacked archive.
  RemoveLeftoverPrivateFolders();
  // The check needs no display and shows no window.
  if (options.Check && !options.PackageArchive.empty())
    return CheckPackageArchive(options.PackageArchive, options.ScriptArgument, std::cout,
                               std::cerr);
  if (options.Check)
    return CheckPackage(options.PackageFolder, options.ScriptArgument, std::cout, std::cerr);
  // A --demo run shows what the check finds; the check needs the run's state to itself, and
  // the package as the run reads it: an archive once it is claimed and unpacked.
  if (options.Demo)
    SetOnPackageClaimed([script = options.ScriptArgument] {
      PrepareDemoFindings(std::filesystem::path(ProgramPath()).parent_path().string(), script);
    });
  if (UseWindow(options)) return EndRun(RunWindow(options, argc, argv));
  if (options.Console || InputCanAnswer()) {
    if (!options.Console) std::cerr << ": running in the terminal\n";
    return EndRun(RunConsole(options));
  }
  if (!options.Console) std::cerr << " and nobody can answer in the terminal\n";
  return 2;
}
