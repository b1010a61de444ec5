/*
 * Ends, through the active link, a copy that waits for a restarted receiver, and logs a line only
 * when the link hands back where the new file lies.
 */
#include "receiver/RestartDuringCopy.h"

#include "receiver/ActionReports.h"
#include "receiver/ToppyLink.h"
#include "ui/MessagePanes.h"

const char* const kRestartDuringCopyText =
    "The Toppy restarted during the copy - waiting up to 60 seconds for it to return";

std::string LeftBehindLine(const std::string& receiverPath) {
  return "The complete new file was left on the receiver as " + Quoted(receiverPath);
}

void GiveUpCopyAwaitingReceiver() {
  const std::string left = ActiveToppyLink().AbandonCopyAwaitingReturn();
  if (!left.empty()) AddLogLine(LeftBehindLine(left));
}
