#pragma once
#include <array>
#include <string>

constexpr int kLogCapacity = 1500;

// What the run's messages, log and set-up screens share: the display flags that end a wait are
// set by handlers that run inside that wait. Used only on the window's thread.
struct TDisplayRunState {
  double MsgTime = 0;
  bool DisplayProgress = false;
  bool MessageTimeUp = false;
  bool F1Pressed = false;
  bool SetupScreenOpen = false;
  std::string LastMessage;
  std::string PreviousProgressText;
  std::string LastScriptMessage;
  std::array<std::string, kLogCapacity> LogLines;
  int LogLineCount = 0;
};

extern TDisplayRunState DisplayRun;
