#pragma once
// A figure is worth printing only for the work that was meant. A benchmark whose timed work went
// wrong says why, and the program ends with status 1 once every benchmark has run.
#include <benchmark/benchmark.h>

inline bool& WorkWentWrong() {
  static bool wrong = false;
  return wrong;
}

inline void FailWork(benchmark::State& state, const char* why) {
  WorkWentWrong() = true;
  state.SkipWithError(why);
}

inline int RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return WorkWentWrong() ? 1 : 0;
}
