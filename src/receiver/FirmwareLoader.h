#pragma once
#include <functional>
#include <string>
#include <vector>

// Over direct USB the firmware goes to the receiver through a loader program of the user's own
// choice (the receiver maker's download program does not run on this system). Without one the
// statement fails: claiming a hand-over that did not happen would leave the user believing the
// receiver has new firmware.

// A loader command ready to run: the setting as written, the program file it names, and the
// arguments (the first being the program's word as written) with the placeholders replaced.
struct TLoaderCommand {
  std::string Setting;
  std::string Program;
  std::vector<std::string> Arguments;
};

// Where the loader's setting comes from: the user's own settings file, which the settings
// layer reads; the program's entry hands it down, since that layer stands above this one.
struct TLoaderSettingSource {
  // The loader's command line, blanks at both ends removed; empty when none is set.
  std::function<std::string()> Setting;
  // The package's own settings file names a loader (which is never used).
  std::function<bool()> PackageNamesLoader;
};
void SetLoaderSettingSource(TLoaderSettingSource source);

// Reads the setting, splits it and looks up its program. On any problem it shows the forced
// failure, sets the failure flag and returns false; nothing is started and the link is left
// as it is, so the statements after this one still reach the receiver.
bool PrepareFirmwareLoader(const std::string& firmwarePath, TLoaderCommand& command);

// Runs the loader in the package folder and waits for its end with the window responsive;
// its last lines of output go into the log, then its status decides the outcome.
void RunFirmwareLoader(const TLoaderCommand& command);
