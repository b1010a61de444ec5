#include "tui/ConsoleFrontEnd.h"

#include <unistd.h>

#include "app/MainWindow.h"
#include "app/Program.h"
#include "tui/ConsoleRun.h"
#include "ui/MainForm.h"

int RunConsole(const TProgramOptions&) {
  return RunOnTerminal(
      STDIN_FILENO, STDOUT_FILENO, [] { return CreateMainWindow(); },
      [] { return RunMainWindow(); });
}
