#pragma once
#include <string>

// A copy up whose new file arrived whole can outlive a restart of the receiver in the middle of
// putting it in place: the copy then waits for the receiver to return and settles what the
// restart left (the USB component does; UsbComponentOps.h).

// Shown, forced, for as long as the copy waits.
extern const char* const kRestartDuringCopyText;

// The log's line for a complete new file left on the receiver under its temporary name.
std::string LeftBehindLine(const std::string& receiverPath);

// Ends at once, failed, a copy that waits for a restarted receiver, and logs where its new file
// was left. Called when the user aborts or the program is told to end; nothing happens when no
// copy waits.
void GiveUpCopyAwaitingReceiver();
