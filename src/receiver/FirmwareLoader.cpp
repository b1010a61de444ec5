/*
 * Turns the user's loader setting into a command and runs it as a child process. Preparation
 * splits the setting into words, fills in the placeholders and finds the program; a fault at one
 * of these steps becomes a text in a shared problem string, which leads to a failure message.
 * Running needs a command that preparation accepted, since it reads the first argument without a
 * check. It starts the child, waits on the event loop, logs the last output and judges how the
 * child ended.
 */
#include "receiver/FirmwareLoader.h"

#include <filesystem>
#include <map>

#include "receiver/ActionReports.h"
#include "receiver/LoaderEndings.h"
#include "receiver/ReceiverRunState.h"
#include "toolkit/EventLoop.h"
#include "toolkit/LocalFiles.h"
#include "toolkit/ProgramSearch.h"
#include "toolkit/WatchedProcess.h"
#include "ui/MessagePanes.h"
#include "util/CommandLine.h"
#include "util/ForeignName.h"

namespace {

const char* const kNoLoader =
    "Firmware cannot be loaded over direct USB on this system - load it over FTP or name a "
    "firmware loader (see the user guide)";
const char* const kPackageLoaderIgnored =
    "A firmware loader named in the package's Stowmaster.ini is ignored: only your own "
    "settings name one";
const char* const kOutputHeading = "Output of the firmware loader:";
constexpr std::size_t kOutputLines = 50;

TLoaderSettingSource loaderSettings;

void ShowLoaderFailure(const std::string& setting, const std::string& status) {
  ShowFailure("Firmware loader " + setting + " failed: " + status);
}

// A local path as the system names it, absolute, so that it means the same file wherever the
// loader runs.
std::string AbsoluteSystemPath(const std::string& path) {
  const std::string native = NativeLocalPath(path).value_or(path);
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(native, ignored);
  // When absolute() fails it returns an empty path, and the native path is used instead.
  // lexically_normal works on the text alone: "/a/b/../c" becomes "/a/c" without a look at the
  // disk.
  return (absolute.empty() ? std::filesystem::path(native) : absolute).lexically_normal().string();
}

// Normalising keeps a slash at the end, so "/data/pkg/" is cut to "/data/pkg" here. The length
// test keeps the root folder "/" from becoming empty.
std::string PackageFolder() {
  std::string folder = AbsoluteSystemPath(ReceiverRun.AppDir);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// The words of the setting with the placeholders replaced; empty with a reason on a fault.
std::vector<std::string> LoaderWords(const std::string& setting, const std::string& firmwarePath,
                                     std::string& problem) {
  TCommandWords split = SplitCommandLine(setting);
  if (!split.Problem.empty()) {
    problem = split.Problem;
    return {};
  }
  const std::map<std::string, std::string> values = {{"firmware", AbsoluteSystemPath(firmwarePath)},
                                                     {"package", PackageFolder()}};
  // Placeholders are replaced after the split, so a firmware path with blanks in it stays one
  // argument.
  for (std::string& word : split.Words)
    if (!ReplacePlaceholders(word, values, problem)) return {};
  // A setting without words gets a reason too; the caller relies on an empty problem meaning that
  // there is a first word.
  if (split.Words.empty()) problem = "not found";
  return split.Words;
}

std::string FileNameOf(const std::string& word) {
  const std::size_t slash = word.find_last_of('/');
  return slash == std::string::npos ? word : word.substr(slash + 1);
}

void LogOutput(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  AddLogLine(kOutputHeading);
  for (const std::string& line : lines) AddLogLine(ForeignName(line));
}

}  // namespace

void SetLoaderSettingSource(TLoaderSettingSource source) {
  loaderSettings = std::move(source);
}

bool PrepareFirmwareLoader(const std::string& firmwarePath, TLoaderCommand& command) {
  if (loaderSettings.PackageNamesLoader && loaderSettings.PackageNamesLoader())
    AddLogLine(kPackageLoaderIgnored);
  command.Setting = loaderSettings.Setting ? loaderSettings.Setting() : std::string();
  if (command.Setting.empty()) {
    ShowFailure(kNoLoader);
    return false;
  }
  std::string problem;
  command.Arguments = LoaderWords(command.Setting, firmwarePath, problem);
  // FindProgram writes its reason into the same string, so the one test below covers both the
  // words and the program.
  if (problem.empty()) command.Program = FindProgram(command.Arguments.front(), problem);
  if (!problem.empty()) {
    ShowLoaderFailure(command.Setting, "could not be started: " + problem);
    return false;
  }
  return true;
}

void RunFirmwareLoader(const TLoaderCommand& command) {
  TWatchedProcess& loader = LoaderProcess();
  const std::string problem =
      loader.Start(Loop(), command.Program, command.Arguments, PackageFolder(), kOutputLines);
  if (!problem.empty()) {
    ShowLoaderFailure(command.Setting, "could not be started: " + problem);
    return;
  }
  WaitUntil([&loader] { return !loader.Running(); });
  LogOutput(loader.OutputTail());
  const TChildEnd end = loader.End();
  // An end by signal is a failure whatever Code holds; success needs a normal exit with status 0.
  if (!end.Signalled && end.Code == 0)
    ShowRoutine("Firmware handed over to " + FileNameOf(command.Arguments.front()));
  else
    ShowLoaderFailure(command.Setting, ChildEndText(end));
}
