/*
 * Turns the command line into the settings a run starts from. PrepareProgram parses the arguments,
 * answers help and version itself, checks a given package folder and then stores the program path,
 * demo mode and script argument in this file's variables, which the rest of the program reads
 * through the accessors. It must therefore run before anything that asks for the package folder,
 * since that is derived from the program path.
 */
#include "app/Program.h"

#include <filesystem>

#include "app/LongOptions.h"
#include "app/PackageFolderCheck.h"

namespace {
// Names a file in the package folder; readers take its parent, so the file itself need not exist.
std::string programPath;
std::string scriptArgument;
bool demoMode = false;
}  // namespace

// The reference is to the stored string itself, so a later SetProgramPath shows through it.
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

void PrintUsage(std::ostream& out) {
  out << "Usage: stowmaster [--package DIR] [--console] [--demo] [SCRIPT]\n"
         "       stowmaster --check [--package DIR] [SCRIPT]\n"
         "Installs a package of files onto a Topfield receiver, following the package's\n"
         "installation script (Stowmaster.cfg unless SCRIPT names another).\n"
         "\n"
         "  --package DIR  take the package (script, files, splash, settings) from DIR\n"
         "                 instead of the program's own folder\n"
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
}  // namespace

// Options are filled in as they are read, so after a false return some may already be set. On
// success error is left empty.
bool ParseCommandLine(const std::vector<std::string>& arguments, TProgramOptions& options,
                      std::string& error) {
  const TParsedCommandLine parsed = ParseLongOptions(arguments, kOptions);
  error = parsed.Error;
  if (!error.empty()) return false;
  // A separate flag, because a given value may be empty: "--package= --package=pkg" is still
  // caught as two folders. The values are compared as text, so pkg and pkg/ count as different.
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
  if (parsed.Operands.size() > 1) {
    // Names the first operand too many: for "a.cfg b.cfg c.cfg" that is b.cfg.
    error = "only one script may be given, not also " + parsed.Operands[1];
    return false;
  }
  if (!parsed.Operands.empty()) options.ScriptArgument = parsed.Operands.front();
  return true;
}

// A mistake on the command line wins over everything else, so --help together with an unknown
// option ends with status 2 and no usage text.
int PrepareProgram(const std::vector<std::string>& arguments, const std::string& executable,
                   std::ostream& out, std::ostream& err, TProgramOptions& options) {
  std::string error;
  if (!ParseCommandLine(arguments, options, error)) {
    err << "stowmaster: " << error << "\n" << kTryHelp << "\n";
    return 2;
  }
  // Help comes before version, so both together print only the usage. Either one ends here, before
  // the package folder is looked at.
  if (options.ShowHelp) {
    PrintUsage(out);
    return 0;
  }
  if (options.ShowVersion) {
    PrintVersion(out);
    return 0;
  }
  // Passed to the filesystem calls below so that they report a failure here instead of throwing.
  std::error_code ec;
  if (!options.PackageFolder.empty()) {
    // The command line itself was right: the line says what to do, with no pointer to --help.
    const std::string problem = PackageFolderProblem(options.PackageFolder);
    if (!problem.empty()) {
      err << "stowmaster: " << problem << "\n";
      return 2;
    }
    // Made absolute so that a later change of working folder does not move the package. With pkg
    // given in /srv, the program path becomes /srv/pkg/stowmaster, and its parent is the package
    // folder.
    const auto folder = std::filesystem::absolute(options.PackageFolder, ec);
    SetProgramPath((folder / "stowmaster").string());
  } else {
    SetProgramPath(std::filesystem::absolute(executable, ec).string());
  }
  // Stored before the return for --check, so that a check sees the mode as well.
  SetProgramDemoMode(options.Demo);
  // The check resolves its script itself.
  if (options.Check) return -1;
  if (!options.ScriptArgument.empty() &&
      std::filesystem::is_directory(options.ScriptArgument, ec)) {
    // Only a notice: the run goes on and the argument is stored unchanged. A path that does not
    // exist gets no message at this point.
    err << "stowmaster: " << options.ScriptArgument
        << " is a folder, not a script; using Stowmaster.cfg\n";
  }
  SetProgramScriptArgument(options.ScriptArgument);
  return -1;
}
