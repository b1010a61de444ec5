#pragma once
#include <string>

// Whether a window can be opened, found out before the window toolkit starts: the toolkit ends
// the process when it cannot open its platform, which no caller can catch. A platform named
// outright (QT_QPA_PLATFORM, as for the offscreen tests) is taken at its word; an X display is
// opened, so a stale DISPLAY (an SSH session whose forwarding is gone) or one that refuses us
// counts as none; a Wayland display counts when its socket answers. On false, `why` says in a
// few words what was tried. An X connection that opened stays open until
// ReleaseDisplayCheck, which the window front end calls once the toolkit has connected: a
// server without other clients would otherwise reset between the two connections.
bool WindowCanBeOpened(std::string& why);
void ReleaseDisplayCheck();
