#pragma once
#include <string>

// Whether a window can be opened, found out before the window toolkit starts: the toolkit ends
// the process when it cannot open its platform, which no caller can catch. A platform named
// outright (QT_QPA_PLATFORM, as for the offscreen tests) is taken at its word; an X display is
// opened and closed again, so a stale DISPLAY (an SSH session whose forwarding is gone) or one
// that refuses us counts as none; a Wayland display counts when its socket answers. On false,
// `why` says in a few words what was tried.
bool WindowCanBeOpened(std::string& why);
