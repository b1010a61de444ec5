#pragma once
#include <string>

#include "app/RunState.h"
#include "receiver/ReceiverLink.h"
#include "ui/MessagePanes.h"

// How the file actions report: routine steps at the script's message time, hidden in quiet
// display; failures forced for 5 seconds, failing the run while it goes on.
inline void ShowRoutine(const std::string& text) {
  ShowProgressMsg(text, false, RunState.MsgTime);
}

// A cause that the link knows (a lost link, a full disk, denied access) comes first.
inline void ShowFailure(const std::string& text) {
  SayLinkFailure();
  ShowProgressMsg(text, true, 5);
  RunState.InstallFailed = true;
}

inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// No receiver link: every receiver step is simulated.
inline bool Demonstration() { return RunState.CommsMode != 1 && RunState.CommsMode != 2; }
