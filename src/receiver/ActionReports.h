#pragma once
#include <string>

#include "receiver/ModeQueries.h"
#include "receiver/ReceiverFacade.h"
#include "receiver/ReceiverRunState.h"
#include "ui/DisplayRunState.h"
#include "ui/MessagePanes.h"

// How the file actions report: routine steps at the script's message time, hidden in quiet
// display; failures forced for 5 seconds, failing the run while it goes on.
inline void ShowRoutine(const std::string& text) {
  ShowProgressMsg(text, false, DisplayRun.MsgTime);
}

// A cause that the link knows (a lost link, a full disk, denied access) comes first.
inline void ShowFailure(const std::string& text) {
  SayLinkFailure();
  ShowProgressMsg(text, true, 5);
  ReceiverRun.InstallFailed = true;
}

inline std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}
