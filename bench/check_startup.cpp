// `stowmaster --check` of a package whose script holds 1000 statement lines (copies of files
// the package holds, folders, messages and conditionals), start-up included, beside the start-up
// of `stowmaster --version` in the same run. The goal is a check under 50 ms. Prints the median
// and the slowest of each.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ScratchFolder.h"

extern char** environ;

namespace {
constexpr int kRounds = 25;

std::string ThousandStatements(const ScratchFolder& package) {
  std::string script = "Title: Benchmark\r\nAllowExtraCfg\r\n";
  int statements = 0;
  for (int n = 0; statements + 6 <= 1000; ++n) {
    const std::string name = "File" + std::to_string(n) + ".tap";
    package.Write("Source/" + name, "tap");
    script += "UserConditional: Install " + name + "?\r\n";
    script += "CopyFile: " + name + " to \\ProgramFiles\\Sub" + std::to_string(n % 7) + "\\\r\n";
    script += "Else:\r\nShowMessage: Skipped " + name + " [1]\r\nEndCondition:\r\n";
    script += "MkDir: \\ProgramFiles\\Folder" + std::to_string(n) + "\r\n";
    statements += 6;
  }
  for (; statements < 1000; ++statements) script += "ShowMessage: Done [0]\r\n";
  return script;
}

// Wall time of one run of the program, in milliseconds; negative when it did not start.
double TimeRun(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

struct TTimes {
  double Median, Slowest;
};

TTimes Measure(const std::vector<std::string>& arguments) {
  std::vector<double> times;
  for (int n = 0; n < kRounds; ++n) times.push_back(TimeRun(arguments));
  std::sort(times.begin(), times.end());
  if (times.front() < 0) return {-1, -1};
  return {times[times.size() / 2], times.back()};
}
}  // namespace

int main() {
  ScratchFolder package;
  package.Write("Stowmaster.cfg", ThousandStatements(package));
  const std::string program = STOWMASTER_BINARY_DIR "/src/main/stowmaster";
  if (TimeRun({program, "--version"}) < 0) {
    std::perror("stowmaster");
    return 1;
  }
  // The script must pass, or the figure would be that of an early stop.
  const std::string folder = package.Path().string();
  if (std::system((program + " --check --package '" + folder + "'").c_str()) != 0) return 1;
  const TTimes version = Measure({program, "--version"});
  const TTimes check = Measure({program, "--check", "--package", folder});
  // A run that failed timed other work than the one meant.
  if (version.Median < 0 || check.Median < 0) {
    std::fprintf(stderr, "a timed run of stowmaster failed\n");
    return 1;
  }
  std::printf("stowmaster --version:                   median %6.1f ms, slowest %6.1f ms\n",
              version.Median, version.Slowest);
  std::printf("stowmaster --check, 1000 statements:    median %6.1f ms, slowest %6.1f ms\n",
              check.Median, check.Slowest);
  std::printf("the check beyond start-up: %.1f ms; goal: check under 50 ms: %s\n",
              check.Median - version.Median, check.Median < 50 ? "met" : "NOT MET");
  return 0;
}
