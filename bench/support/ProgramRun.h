#pragma once
// The built stowmaster started from a benchmark and timed from its start to its end, so that
// every benchmark of the whole program starts it the same way.
#include <string>
#include <vector>

// Which of the program's standard streams read or write /dev/null; the others are the
// benchmark's own.
struct TNullStreams {
  bool Input = false;
  bool Output = false;
  bool Errors = false;
};

struct TProgramRun {
  bool Started = false;
  int Status = 0;         // as waitpid gives it
  double Seconds = 0;     // wall time from the start to the end
  double CpuSeconds = 0;  // the program's user and system time
  bool EndedWell() const;
};

// The program that this build made.
std::string BuiltProgramPath();

// Runs the program with the arguments after its name, and waits for its end. The environment
// entries ("NAME=value") are added to this process's own, in place of any of the same name.
TProgramRun RunBuiltProgram(const std::vector<std::string>& arguments, TNullStreams nulls,
                            const std::vector<std::string>& environment = {});

// A whole install over direct USB by a user whose set-up is done: the package's settings choose
// the first USB item with no set-up screens, and the program's USB trace (home/trace.txt), HOME
// and settings folder lie in home. receiver holds the double's own variables.
TProgramRun RunOverUsb(const std::string& package, const std::string& home,
                       const std::vector<std::string>& receiver);

// A file's whole content, or empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
