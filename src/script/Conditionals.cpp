/*
 * Puts a script's yes-or-no questions to the user and tests whether a file or folder exists. A
 * question shows two buttons and waits; the click handlers record the choice in
 * ScriptRun.UserAnswer, which ends the wait. Both calls return a bool and also show the outcome as
 * a progress message.
 */
#include "script/Conditionals.h"

#include "receiver/ActionTarget.h"
#include "receiver/ModeQueries.h"
#include "receiver/ReceiverFacade.h"
#include "receiver/ReceiverPath.h"
#include "receiver/ReceiverRunState.h"
#include "script/ScriptRunState.h"
#include "toolkit/EventLoop.h"
#include "toolkit/LocalFiles.h"
#include "ui/DisplayRunState.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"
#include "util/TextRoutines.h"

namespace {
void Answer(bool yes) {
  ScriptRun.UserAnswer.Answered = true;
  ScriptRun.UserAnswer.Yes = yes;
  DisplayRun.MessageTimeUp = true;
  // Copies: showing a message rewrites the run state's message fields.
  if (StartsWith(DisplayRun.LastMessage, "Do you want to simulate") && IsDemonstration()) {
    // The demonstration question replaced a progress message; put that back.
    const std::string previous = DisplayRun.PreviousProgressText;
    ShowProgressMsg(previous, true, 0.01);
  } else if (DisplayRun.DisplayProgress) {
    ShowProgressMsg("", true, 0.01);
  } else {
    const std::string message = DisplayRun.LastScriptMessage;
    ShowProgressMsg(message, true, 0.5);
  }
  MainForm->HelpPanel->Hide();
}

// A trailing backslash alone selects the folder test: "#:\ProgramFiles\" is looked up as a folder,
// "#:\ProgramFiles\A.tap" as a file. An empty path goes to the file test.
bool PathExists(const TCopyEnd& tested) {
  const std::string& path = TextOf(tested);
  const bool folder = !path.empty() && path.back() == '\\';
  if (IsOnReceiver(tested)) return folder ? ToppyDirectoryExists(path) : ToppyFileExists(path);
  return folder ? LocalFolderExists(path) : LocalFileExists(path);
}
}  // namespace

void ChooseYes() {
  Answer(true);
}
void ChooseNo() {
  Answer(false);
}

bool DoUserConditional(const std::string& question, const std::string& help) {
  TMainForm& f = *MainForm;
  ShowProgressMsg(question, true, 1);
  if (!help.empty()) ShowHelpText(help);
  // Cleared before the buttons appear; otherwise the answer to an earlier question would end this
  // wait at once and be returned again.
  ScriptRun.UserAnswer.Answered = false;
  f.YesButton->Show();
  f.NoButton->Show();
  WaitUntil([] { return ScriptRun.UserAnswer.Answered; });
  f.HelpPanel->Hide();
  f.YesButton->Hide();
  f.NoButton->Hide();
  const bool yes = ScriptRun.UserAnswer.Yes;
  ShowProgressMsg(question + (yes ? ": Yes" : ": No"), false, DisplayRun.MsgTime);
  return yes;
}

bool DoFileConditional(const std::string& path, const std::string& help) {
  // Trimmed because PathExists looks at the last character, and a blank after the backslash would
  // turn a folder test into a file test.
  const std::string mapped = Trim(MapScriptPath(path, TPathRole::Destination));
  ShowProgressMsg("Checking to see if \"" + mapped + "\" exists", false, DisplayRun.MsgTime);
  if (!help.empty()) ShowHelpText(help);
  const bool found = PathExists(MakeTestedPath(mapped));
  if (DisplayRun.DisplayProgress) MainForm->HelpPanel->Hide();
  ShowProgressMsg(found ? "Found " + mapped : "Not Found: " + mapped, false, DisplayRun.MsgTime);
  return found;
}
