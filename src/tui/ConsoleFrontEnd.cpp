/*
 * Turns away a start without a package, or one whose package cannot be claimed, with status 2
 * before any window is made; otherwise passes standard input and output to RunOnTerminal and
 * returns its status.
 */
#include "tui/ConsoleFrontEnd.h"

#include <unistd.h>

#include <iostream>

#include "app/MainWindow.h"
#include "app/MenuStart.h"
#include "app/PackageLock.h"
#include "app/Program.h"
#include "tui/ConsoleRun.h"
#include "ui/MainForm.h"

int RunConsole(const TProgramOptions& options) {
  if (IsMenuStart(options)) {
    std::cerr << "stowmaster: no package to install: give its folder with --package DIR\n";
    PrintUsage(std::cerr);
    return 2;
  }
  std::string refusal;
  if (ClaimProgramPackage(refusal) != TPackageClaim::Claimed) {
    std::cerr << refusal << "\n";
    return 2;
  }
  return RunOnTerminal(
      STDIN_FILENO, STDOUT_FILENO, [] { return CreateMainWindow(); },
      [] { return RunMainWindow(); });
}
