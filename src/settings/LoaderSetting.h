#pragma once
#include <filesystem>
#include <string>

// The firmware loader is a program of the user's own choice. It is named only in the user's
// own settings, key "Loader" of section "[Firmware]" in stowmaster.conf in the user's config
// folder, and never by a package: a package must not choose what this program runs.

// The user's settings file: stowmaster.conf in the config folder of the password store.
std::filesystem::path UserSettingsPath();
// The loader's command line, blanks at both ends removed; empty when none is set.
std::string FirmwareLoaderSetting();
// The package's own settings file names a loader (which is never used).
bool PackageNamesFirmwareLoader();
