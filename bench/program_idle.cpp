// The real program running a demonstration script of twenty one-second messages in the
// terminal: the run should take about 21 s of wall time and under 0.5 s of CPU, so that it
// spends under 1% of its time outside its designed waits. Prints both.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchFolder.h"

extern char** environ;

int main() {
  ScratchFolder package;
  std::string script = "UseDemoMode\r\nTitle: Twenty messages\r\n";
  for (int i = 1; i <= 20; ++i) script += "ShowMessage: Message " + std::to_string(i) + " [1]\r\n";
  package.Write("Stowmaster.cfg", script);
  package.Write("Stowmaster.ini", "[Application Settings]\r\nNoConfigScreens=1\r\n");

  const std::string program = STOWMASTER_BINARY_DIR "/src/main/stowmaster";
  const std::string folder = package.Path().string();
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--console"),
                  const_cast<char*>("--package"), const_cast<char*>(folder.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // End of input closes the window once the run has ended; the output is not needed.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) != 0) {
    std::perror("stowmaster");
    return 1;
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::printf("twenty one-second messages: wall %.2f s, cpu %.3f s (%.2f%% of wall), exit %d\n",
              wall, cpu, 100 * cpu / wall, WEXITSTATUS(status));
  std::printf("goal: about 21 s wall and under 0.5 s cpu: %s\n",
              cpu < 0.5 && wall < 25 ? "met" : "NOT MET");
  // Twenty one-second messages cannot take less than twenty seconds; a run that ended early or
  // badly timed other work.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || wall < 20) {
    std::fprintf(stderr, "the run did not show its twenty messages to a normal end\n");
    return 1;
  }
  return 0;
}
