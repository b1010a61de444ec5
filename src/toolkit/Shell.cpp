/*
 * Opens a file or link and reports the outcome as a shell-style number. ShellOpenFile hands the
 * request to the launcher if one is set; otherwise it picks between running the file itself and
 * passing it to xdg-open, and Spawn starts the process. System errors are translated by
 * ResultOfErrno.
 */
#include "toolkit/Shell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace {
TShellLauncher launcher;

int ResultOfErrno(int error) {
  switch (error) {
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case EACCES:
    case EPERM:
      return 5;
    case ENOMEM:
      return 8;
    case ENOEXEC:
      return 11;
    default:
      // Unlisted errors give 0, which is still in the failure range of 32 and below.
      return 0;
  }
}

int Spawn(const std::string& program, const std::vector<std::string>& arguments,
          const std::string& folder) {
  std::vector<char*> argv;
  // argv holds pointers into the caller's strings, which must stay unchanged until the spawn call
  // returns; the list must end with a null pointer.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
#endif
  pid_t child = 0;
  const bool searchPath = program.find('/') == std::string::npos;
  const int error =
      searchPath ? posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ)
                 : posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The spawn functions return the error number instead of setting errno. 42 is simply a value
  // above 32, meaning success.
  return error == 0 ? 42 : ResultOfErrno(error);
}
}  // namespace

bool IsLinkAddress(const std::string& text) {
  return text.rfind("http", 0) == 0 || text.rfind("mailto:", 0) == 0 ||
         text.rfind("ftp://", 0) == 0;
}

int ShellOpenFile(const std::string& file, const std::string& parameters,
                  const std::string& folder) {
  if (launcher) return launcher(TShellRequest{file, parameters, folder});
  if (IsLinkAddress(file)) return Spawn("xdg-open", {file}, "");
  struct stat info {};
  // Tested here because xdg-open would start successfully even for a missing file, and the caller
  // would be told 42.
  if (stat(file.c_str(), &info) != 0) return ResultOfErrno(errno);
  if (S_ISREG(info.st_mode) && access(file.c_str(), X_OK) == 0) {
    std::vector<std::string> arguments;
    if (!parameters.empty()) arguments.push_back(parameters);
    return Spawn(file, arguments, folder);
  }
  return Spawn("xdg-open", {file}, folder);
}

void SetShellLauncher(TShellLauncher newLauncher) {
  launcher = std::move(newLauncher);
}
void ResetShellLauncher() {
  launcher = nullptr;
}
