// `stowmaster --check` of a package whose script holds 1000 statement lines (copies of files
// the package holds, a wildcard copy, folders, messages and conditionals) and colour and log
// directives, start-up included, beside the start-up of `stowmaster --version` in the same run. The
// goal is a check under 50 ms. Prints the median and the slowest of each.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ScratchFolder.h"

namespace {
constexpr int kRounds = 25;

std::string ThousandStatements(const ScratchFolder& package) {
  // Directives of each kind the check looks at, and a wildcard copy, besides the statements.
  std::string script =
      "Title: Benchmark\r\nAllowExtraCfg\r\nBackground=RGB(0,32,64)\r\n"
      "ProgressText=RGB(255,255,0)\r\nSaveLog to: \r\n";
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
  script += "CopyFile: File1?.tap to \\ProgramFiles\\All\\ :NoOverwrite\r\n";
  for (++statements; statements < 1000; ++statements) script += "ShowMessage: Done [0]\r\n";
  return script;
}

// Wall time of one run of the program, in milliseconds; negative when it did not start or did
// not end well.
double TimeRun(const std::vector<std::string>& arguments) {
  const TProgramRun run = RunBuiltProgram(arguments, {.Output = true, .Errors = true});
  return run.EndedWell() ? run.Seconds * 1000 : -1;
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
  if (TimeRun({"--version"}) < 0) {
    std::perror("stowmaster");
    return 1;
  }
  // The script must pass, or the figure would be that of an early stop.
  const std::string folder = package.Path().string();
  if (std::system((BuiltProgramPath() + " --check --package '" + folder + "'").c_str()) != 0)
    return 1;
  const TTimes version = Measure({"--version"});
  const TTimes check = Measure({"--check", "--package", folder});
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
