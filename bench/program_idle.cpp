// The real program running a demonstration script of twenty one-second messages in the
// terminal: the run should take about 21 s of wall time and under 0.5 s of CPU, so that it
// spends under 1% of its time outside its designed waits. Prints both.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "ProgramRun.h"
#include "ScratchFolder.h"

int main() {
  ScratchFolder package;
  std::string script = "UseDemoMode\r\nTitle: Twenty messages\r\n";
  for (int i = 1; i <= 20; ++i) script += "ShowMessage: Message " + std::to_string(i) + " [1]\r\n";
  package.Write("Stowmaster.cfg", script);
  package.Write("Stowmaster.ini", "[Application Settings]\r\nNoConfigScreens=1\r\n");

  // End of input closes the window once the run has ended; the output is not needed.
  const TProgramRun run = RunBuiltProgram({"--console", "--package", package.Path().string()},
                                          {.Input = true, .Output = true});
  if (!run.Started) {
    std::perror("stowmaster");
    return 1;
  }
  const double wall = run.Seconds, cpu = run.CpuSeconds;
  std::printf("twenty one-second messages: wall %.2f s, cpu %.3f s (%.2f%% of wall), exit %d\n",
              wall, cpu, 100 * cpu / wall, WEXITSTATUS(run.Status));
  std::printf("goal: about 21 s wall and under 0.5 s cpu: %s\n",
              cpu < 0.5 && wall < 25 ? "met" : "NOT MET");
  // Twenty one-second messages cannot take less than twenty seconds; a run that ended early or
  // badly timed other work.
  if (!run.EndedWell() || wall < 20) {
    std::fprintf(stderr, "the run did not show its twenty messages to a normal end\n");
    return 1;
  }
  return 0;
}
