#pragma once

// What the settings file decides for the rest of the run.
struct TSettingsRunState {
  bool NoConfigScreens = false;
};

extern TSettingsRunState SettingsRun;
