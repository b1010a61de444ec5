/*
 * Starts the built program with posix_spawn, waits for its end with wait4 and hands back its
 * status, wall time and CPU time. RunOverUsb first writes the package's settings file and adds its
 * own variables, then goes through RunBuiltProgram as well. Arguments and environment are built as
 * strings and then as arrays of pointers into those strings, so the strings must stay alive and
 * unchanged until the spawn has returned.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>

extern char** environ;

namespace {

std::string NameOf(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

// Compares whole names up to the "=", so an added "HOME=/b" replaces "HOME=/a" but leaves
// "HOMEDIR=/a" alone.
bool Replaced(const char* entry, const std::vector<std::string>& environment) {
  for (const std::string& added : environment)
    if (NameOf(entry) == NameOf(added)) return true;
  return false;
}

// Pointers into the strings given, ended by the null pointer that posix_spawn wants.
std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const std::string& text : strings) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Inherited entries of an added name are left out, since with a name listed twice it would depend
// on the program's lookup which value it sees.
std::vector<std::string> Environment(const std::vector<std::string>& added) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (!Replaced(*entry, added)) entries.emplace_back(*entry);
  entries.insert(entries.end(), added.begin(), added.end());
  return entries;
}

void AddNullStreams(posix_spawn_file_actions_t& actions, TNullStreams nulls) {
  if (nulls.Input) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (nulls.Output) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (nulls.Errors) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
}

double CpuSeconds(const rusage& usage) {
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

// Started comes first because a run that never started keeps Status 0, which reads as a normal
// exit with code 0.
bool TProgramRun::EndedWell() const {
  return Started && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

std::string BuiltProgramPath() {
  return STOWMASTER_BINARY_DIR "/bin/stowmaster";
}

TProgramRun RunBuiltProgram(const std::vector<std::string>& arguments, TNullStreams nulls,
                            const std::vector<std::string>& environment) {
  std::vector<std::string> words{BuiltProgramPath()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  const std::vector<std::string> entries = Environment(environment);
  const std::vector<char*> argv = Pointers(words), envp = Pointers(entries);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  AddNullStreams(actions, nulls);

  TProgramRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  run.Started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!run.Started) return run;
  rusage usage{};
  // wait4 reports the usage of this child, where getrusage with RUSAGE_CHILDREN would add up the
  // earlier runs too.
  wait4(child, &run.Status, 0, &usage);
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.CpuSeconds = CpuSeconds(usage);
  return run;
}

TProgramRun RunOverUsb(const std::string& package, const std::string& home,
                       const std::vector<std::string>& receiver) {
  // The unnamed stream closes at the end of this statement, so the settings are written out before
  // the program starts and reads them.
  std::ofstream(package + "/Stowmaster.ini", std::ios::binary)
      << "[Comms Settings]\r\nMode=0\r\n[Application Settings]\r\nNoConfigScreens=1\r\n";
  std::vector<std::string> environment = receiver;
  environment.push_back("STOWMASTER_USB_TRACE=" + home + "/trace.txt");
  environment.push_back("HOME=" + home);
  environment.push_back("XDG_CONFIG_HOME=" + home + "/config");
  // End of input closes the window once the run has ended; the log file tells what it did.
  return RunBuiltProgram({"--console", "--package", package}, {.Input = true, .Output = true},
                         environment);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
