/*
 * Turns the command line into the values one run works from. PrepareProgram drives it:
 * ParseCommandLine turns the options into flags and passes the remaining operands to TakeOperands,
 * a request for help or the version ends there, and otherwise the kind of package given decides
 * the program path. The path, the script argument and the demo flag are kept here for the whole
 * process, so the getters give empty strings and false until PrepareProgram or another caller has
 * set them.
 */
#include "app/Program.h"

#include <filesystem>

#include "app/ArchivePackage.h"
#include "app/LongOptions.h"
#include "app/PackageArchive.h"
#include "app/PackageFolderCheck.h"

namespace {
std::string programPath;
std::string scriptArgument;
bool demoMode = false;
}  // namespace

// The reference is to the stored string itself: a caller that keeps it across SetProgramPath sees
// the new path, so take a copy to hold on to the old one.
const std::string& ProgramPath() {
  return programPath;
}
void SetProgramPath(const std::string& path) {
  programPath = path;
}
const std::string& ProgramScriptArgument() {
  return scriptArgument;
}
void SetProgramScriptArgument(const std::string& argument) {
  scriptArgument = argument;
}
bool ProgramDemoMode() {
  return demoMode;
}
void SetProgramDemoMode(bool demo) {
  demoMode = demo;
}

// The text is written by hand, apart from kOptions and the returns of PrepareProgram; a new option
// or exit status has to be added in both places.
void PrintUsage(std::ostream& out) {
  out << "Usage: stowmaster [--package DIR|FILE.zip] [--console] [--demo] [SCRIPT]\n"
         "       stowmaster [--console] [--demo] FILE.zip [SCRIPT]\n"
         "       stowmaster --check [--package DIR|FILE.zip] [SCRIPT]\n"
         "Installs a package of files onto a Topfield receiver, following the package's\n"
         "installation script (Stowmaster.cfg unless SCRIPT names another).\n"
         "\n"
         "  --package DIR  take the package (script, files, splash, settings) from DIR\n"
         "                 instead of the program's own folder\n"
         "  --package FILE.zip, or FILE.zip alone\n"
         "                 take the package from the .zip as downloaded: it is unpacked\n"
         "                 into a private folder for the run and removed afterwards; the\n"
         "                 log and settings go to your own folders\n"
         "  --console      run in the terminal instead of a window\n"
         "  --demo         run in demonstration mode: no receiver, no set-up screens,\n"
         "                 the settings file left as it is\n"
         "  --check        check the package's scripts, report mistakes by line and exit\n"
         "                 (status 0: no errors, 1: errors, 2: usage or unreadable package)\n"
         "  --help         show this help and exit\n"
         "  --version      show the version and exit\n";
}

void PrintVersion(std::ostream& out) {
  out << "stowmaster " << STOWMASTER_VERSION << "\n";
}

namespace {
// Every option the program knows; ParseCommandLine gives each its meaning.
const std::vector<TLongOption> kOptions = {
    {"help", false, 'h'}, {"version", false, 0}, {"console", false, 0},
    {"check", false, 0},  {"demo", false, 0},    {"package", true, 0},
};

const char kTryHelp[] = "Try 'stowmaster --help' for more information.";

// A regular file named ".zip" in any letter case: a package archive rather than a script.
bool NamesArchive(const std::string& path) {
  // The error code keeps is_regular_file from throwing: a path that is missing or cannot be
  // examined gives false. So a folder named x.zip stays a folder, and an operand x.zip that does
  // not exist is taken as a script.
  std::error_code ec;
  return HasArchiveName(path) && std::filesystem::is_regular_file(path, ec);
}

// The operands: a script, or an archive and then perhaps a script in it.
bool TakeOperands(const std::vector<std::string>& operands, bool packageGiven,
                  TProgramOptions& options, std::string& error) {
  // The index at which a script is expected: 0 without an archive, 1 after one. With a.zip and
  // b.cfg it becomes 1, two operands are allowed and b.cfg is the script; with a.cfg and b.cfg it
  // stays 0 and b.cfg is the one refused.
  std::size_t next = 0;
  if (!operands.empty() && NamesArchive(operands.front())) {
    if (packageGiven) {
      error = "a package archive (" + operands.front() + ") and '--package' are not given together";
      return false;
    }
    options.PackageArchive = operands.front();
    next = 1;
  }
  if (operands.size() > next + 1) {
    error = "only one script may be given, not also " + operands[next + 1];
    return false;
  }
  if (operands.size() > next) options.ScriptArgument = operands[next];
  return true;
}
}  // namespace

// The options are written while they are read, so after a false return they may be partly filled.
// They are expected to arrive with their default values.
bool ParseCommandLine(const std::vector<std::string>& arguments, TProgramOptions& options,
                      std::string& error) {
  const TParsedCommandLine parsed = ParseLongOptions(arguments, kOptions);
  error = parsed.Error;
  if (!error.empty()) return false;
  // Kept apart from PackageFolder, whose empty string could not tell an option not given from one
  // given an empty value.
  bool packageGiven = false;
  for (const TGivenOption& option : parsed.Options) {
    if (option.Name == "help") {
      options.ShowHelp = true;
    } else if (option.Name == "version") {
      options.ShowVersion = true;
    } else if (option.Name == "console") {
      options.Console = true;
    } else if (option.Name == "check") {
      options.Check = true;
    } else if (option.Name == "demo") {
      options.Demo = true;
    } else if (option.Name == "package") {
      // The same folder twice is what was meant; two folders leave it open which one was.
      if (packageGiven && option.Value != options.PackageFolder) {
        error = "option '--package' given twice";
        return false;
      }
      packageGiven = true;
      options.PackageFolder = option.Value;
    }
  }
  // Done after the loop, because the test for a repeated option compares with PackageFolder.
  // PackageArchive is still empty here, so the swap also empties PackageFolder and at most one of
  // the two is set.
  if (NamesArchive(options.PackageFolder)) options.PackageArchive.swap(options.PackageFolder);
  return TakeOperands(parsed.Operands, packageGiven, options, error);
}

int PrepareProgram(const std::vector<std::string>& arguments, const std::string& executable,
                   std::ostream& out, std::ostream& err, TProgramOptions& options) {
  std::string error;
  // A mistake anywhere on the line comes before --help and --version, which in turn come before
  // the package is looked at and so work with a bad one.
  if (!ParseCommandLine(arguments, options, error)) {
    err << "stowmaster: " << error << "\n" << kTryHelp << "\n";
    return 2;
  }
  if (options.ShowHelp) {
    PrintUsage(out);
    return 0;
  }
  if (options.ShowVersion) {
    PrintVersion(out);
    return 0;
  }
  std::error_code ec;
  SetProgramArchive(options.PackageArchive);
  if (!options.PackageArchive.empty()) {
    // Unpacked once the front end has claimed it; until then the program's path stays.
    SetProgramPath(std::filesystem::absolute(executable, ec).string());
  } else if (!options.PackageFolder.empty()) {
    // The command line itself was right: the line says what to do, with no pointer to --help.
    const std::string problem = PackageFolderProblem(options.PackageFolder);
    if (!problem.empty()) {
      err << "stowmaster: " << problem << "\n";
      return 2;
    }
    const auto folder = std::filesystem::absolute(options.PackageFolder, ec);
    // Only the folder part of this path counts for the run; the name is added so that taking the
    // parent gives the package folder. Started in /work, "--package pkg" gives
    // /work/pkg/stowmaster.
    SetProgramPath((folder / "stowmaster").string());
  } else {
    SetProgramPath(std::filesystem::absolute(executable, ec).string());
  }
  SetProgramDemoMode(options.Demo);
  // The check resolves its script itself.
  if (options.Check) return -1;
  // A script given with an archive names a file in the archive, not one here.
  if (!options.ScriptArgument.empty() && options.PackageArchive.empty() &&
      std::filesystem::is_directory(options.ScriptArgument, ec)) {
    err << "stowmaster: " << options.ScriptArgument
        << " is a folder, not a script; using Stowmaster.cfg\n";
  }
  // Not reached with --check, which leaves the stored script argument untouched; a script that
  // does not exist passes through without a message here.
  SetProgramScriptArgument(options.ScriptArgument);
  return -1;
}
