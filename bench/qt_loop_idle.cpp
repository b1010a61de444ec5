// How much CPU the program burns while it waits: a 10-second pause and a 10-second message
// hold on the Qt event loop. Prints CPU seconds over wall seconds; the goal is under 2%.
#include <sys/resource.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/MainWindow.h"
#include "app/RunState.h"
#include "gui/ControlWidgets.h"
#include "gui/QtEventLoop.h"
#include "settings/RunDefaults.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"
#include "util/Delay.h"

namespace {
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The wall seconds of the wait.
double Measure(const char* what, const std::function<void()>& wait) {
  const double cpuStart = CpuSeconds();
  const auto wallStart = std::chrono::steady_clock::now();
  wait();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const double cpu = CpuSeconds() - cpuStart;
  std::printf("%-28s wall %6.2f s  cpu %6.3f s  cpu/wall %5.2f%%  %s\n", what, wall, cpu,
              100 * cpu / wall, cpu / wall < 0.02 ? "ok" : "OVER 2%");
  return wall;
}
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  TQtEventLoop loop;
  SetLoop(&loop);
  auto form = CreateMainWindow();
  TControlWidgets widgets(*form);
  ResetRunState();

  const double pause = Measure("Delay(true, 10)", [] { Delay(true, 10); });
  const double hold = Measure("10-second message hold", [] {
    ShowProgressMsg("A message shown for ten seconds", true, 10);
    ShowProgressMsg("The next message", true, -1);
  });
  SetLoop(nullptr);
  // A wait that ended early measured something else.
  if (pause < 10 || hold < 10) {
    std::fprintf(stderr, "a ten-second wait ended early\n");
    return 1;
  }
  return 0;
}
