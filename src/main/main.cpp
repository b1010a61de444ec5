// Stowmaster: installs a package of files onto a Topfield receiver.
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "check/PackageCheck.h"
#include "gui/GuiFrontEnd.h"
#ifdef STOWMASTER_HAVE_TUI
#include "tui/ConsoleFrontEnd.h"
#endif

namespace {
bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0') ||
         (platform != nullptr && *platform != '\0');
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
  // The log's date and time follow the user's own formats; numbers keep the C locale's point.
  std::setlocale(LC_TIME, "");
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  TProgramOptions options;
  const int status = PrepareProgram(arguments, ExecutablePath(argv[0]), std::cout, std::cerr, options);
  if (status >= 0) return status;
  // The check needs no display and shows no window.
  if (options.Check)
    return CheckPackage(options.PackageFolder, options.ScriptArgument, std::cout, std::cerr);
#ifdef STOWMASTER_HAVE_TUI
  if (options.Console || !HasDisplay()) return RunConsole(options);
#else
  if (options.Console || !HasDisplay()) {
    std::cerr << "stowmaster: no display is available\n";
    return 2;
  }
#endif
  return RunWindow(options, argc, argv);
}
