/*
 * Splits a message argument into text, help and pause, shows the first two and then waits.
 */
#include "script/ScriptMessage.h"

#include "ui/DisplayRunState.h"
#include "ui/MessagePanes.h"
#include "util/Delay.h"
#include "util/TextRoutines.h"

void DoShowMessage(const std::string& argument) {
  double seconds = DisplayRun.MsgTime;
  std::string message;
  const std::size_t open = argument.find('[');
  if (open != std::string::npos) {
    message = Trim(argument.substr(0, open));
    const std::string rest = argument.substr(open + 1);
    const std::string time = Trim(rest.substr(0, rest.find(']')));
    // Otherwise the pause stays at DisplayRun.MsgTime. Without a "]" the time is all the text
    // after the "[".
    if (IsPlainNumber(time)) seconds = TextToReal(time);
  } else {
    message = Trim(argument);
  }

  // Only the text before "[" is searched: "Done && See log [3]" gives "Done", "See log" and the
  // time text "3".
  const std::size_t helpAt = message.find("&&");
  const bool hasHelp = helpAt != std::string::npos;
  const std::string help = hasHelp ? message.substr(helpAt + 2) : std::string();
  if (hasHelp) message.erase(helpAt);

  ShowProgressMsg(Trim(message), true, 0.01);
  if (hasHelp) ShowHelpText(Trim(help));
  DisplayRun.LastScriptMessage = message;
  Delay(true, seconds);
}
