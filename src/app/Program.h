#pragma once
#include <ostream>
#include <string>
#include <vector>

// What the command line asked for.
struct TProgramOptions {
  std::string PackageFolder;   // --package DIR; empty for the executable's own folder
  std::string PackageArchive;  // --package FILE.zip, or FILE.zip as the operand
  std::string ScriptArgument;  // the optional script path
  bool Console = false;        // --console: the terminal front end
  bool Check = false;          // --check: check the package's scripts and exit
  bool Demo = false;           // --demo: demonstration mode without set-up or settings
  bool ShowHelp = false;
  bool ShowVersion = false;
};

// Reads the command line. On a mistake returns false with a message for the user.
bool ParseCommandLine(const std::vector<std::string>& arguments, TProgramOptions& options,
                      std::string& error);
void PrintUsage(std::ostream& out);
void PrintVersion(std::ostream& out);

// The path the run takes its folder from: the executable's path, or a name inside the package
// folder when one was given.
const std::string& ProgramPath();
void SetProgramPath(const std::string& path);
const std::string& ProgramScriptArgument();
void SetProgramScriptArgument(const std::string& argument);
// --demo: the run starts in demonstration mode and leaves the settings alone.
bool ProgramDemoMode();
void SetProgramDemoMode(bool demo);

// Checks the options, sets the program path and script argument, and reports problems to err.
// Returns the exit status to end with, or -1 to go on and run.
int PrepareProgram(const std::vector<std::string>& arguments, const std::string& executable,
                   std::ostream& out, std::ostream& err, TProgramOptions& options);
