// Reading a 1000-statement script and building its statement table; the goal is under 2 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchOutcome.h"
#include "app/RunState.h"
#include "script/ScriptReader.h"
#include "script/StatementTable.h"
#include "settings/RunDefaults.h"
#include "toolkit/VirtualEventLoop.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"

namespace {
// A script of 1000 statement lines: plain statements and conditionals, with comments.
std::string ThousandStatements() {
  // These three header lines are not counted in lines, which covers only the 1000 lines added
  // below.
  std::string script = "## Benchmark package\r\nTitle: Benchmark\r\nUseDemoMode\r\n";
  int lines = 0;
  // Each pass adds seven lines, so the bound stops before a block would overshoot 1000: 142 passes
  // give 994, and the loop after it fills the last six with RmDir lines.
  while (lines + 7 <= 1000) {
    script += "UserConditional: Install part " + std::to_string(lines) + "?\r\n";
    script += "Help: Part " + std::to_string(lines) + " is optional ## help\r\n";
    script +=
        "  CopyFile: Part" + std::to_string(lines) + ".tap to #:\\ProgramFiles\\Auto Start\\\r\n";
    script += "Else:\r\n";
    script += "  ShowMessage: Skipped part " + std::to_string(lines) + " && fine [0]\r\n";
    script += "EndCondition:\r\n";
    script += "MkDir: #:\\ProgramFiles\\Folder" + std::to_string(lines) + "\r\n";
    lines += 7;
  }
  for (; lines < 1000; ++lines)
    script += "RmDir: #:\\ProgramFiles\\Old" + std::to_string(lines) + "\r\n";
  return script;
}

void ReadAndBuild(benchmark::State& state) {
  TVirtualEventLoop loop(0.0);
  SetLoop(&loop);
  auto form = std::make_unique<TMainForm>();
  MainForm = form.get();
  form->ShowMessageTimer.OnTimer = ShowTimeComplete;
  form->FormCreate();

  // The process id in the name keeps benchmarks running at the same time out of each other's
  // folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("script_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "Stowmaster.cfg").string();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the first read.
  std::ofstream(path, std::ios::binary) << ThousandStatements();

  ClearRunState();
  ResetRunState();
  for (auto _ : state) {
    ScriptRun.StatementCount = 0;  // as the run sets it before the first read
    const bool read = ReadScript(path);
    const bool built = BuildStatementTable();
    if (!read || !built) FailWork(state, "the benchmark script failed to read or build");
    // The table must hold one entry more than the 1000 generated lines; a different count means
    // the timing covers other work than intended.
    if (ScriptRun.StatementCount != 1001) FailWork(state, "unexpected table size");
    benchmark::DoNotOptimize(ScriptRun.StatementCount);
  }
  state.counters["statements"] = 1000;

  std::filesystem::remove_all(folder);
  // The form goes while MainForm and the loop still point to live objects. Both globals are
  // cleared afterwards, because loop is a local that ends with this function.
  form.reset();
  MainForm = nullptr;
  SetLoop(nullptr);
}
BENCHMARK(ReadAndBuild)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv);
}
