#include "script/Interpreter.h"

#include <algorithm>
#include <cmath>

#include "receiver/FileActions.h"
#include "receiver/Firmware.h"
#include "receiver/ReceiverLink.h"
#include "receiver/ReceiverRunState.h"
#include "receiver/StatementListings.h"
#include "script/Conditionals.h"
#include "script/ScriptMessage.h"
#include "script/ScriptRunState.h"
#include "script/ScriptText.h"
#include "toolkit/EventLoop.h"
#include "ui/DisplayRunState.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"
#include "util/TextRoutines.h"

namespace {
// The statement loop: the next entry and whether the run stops after the current one.
struct TRun {
  int next = 1;
  bool stop = false;
};

// Removes the keyword from the current statement when it begins with it; the tests after it
// then see what is left.
bool Strip(const char* keyword) {
  if (!StartsWith(ScriptRun.CurrentStatement, keyword)) return false;
  ScriptRun.CurrentStatement.erase(0, std::string(keyword).size());
  return true;
}

std::string Rest() {
  return Trim(ScriptRun.CurrentStatement);
}

bool Begins(const char* keyword) {
  return StartsWith(ScriptRun.CurrentStatement, keyword);
}

// A jump goes forward only, as the table makes them; anything else would let a damaged
// table repeat entries for ever.
void Jump(TRun& run) {
  ScriptRun.CurrentStatement = Rest();
  long target = 0;
  if (IsIntegerText(ScriptRun.CurrentStatement, 5) &&
      ParseWholeNumber(ScriptRun.CurrentStatement, target) && target >= run.next)
    run.next = static_cast<int>(target);
}

void SetMsgTime() {
  const std::string value = Rest();
  if (!IsPlainNumber(value)) return;
  DisplayRun.MsgTime = TextToReal(value);
  if (DisplayRun.MsgTime == 0)
    ShowProgressMsg("Press F1 for details of operations as they occur", true, 0.1);
}

void Perform(TRun& run) {
  const std::string& help = ScriptRun.Statements[std::min(run.next, kStatementCapacity)];
  if (Strip("CopyFile:")) DoCopyFile(Rest());
  if (Strip("DeleteFile:")) DoDeleteFile(Rest());
  if (Strip("MkDir:")) DoMkDir(Rest());
  if (Strip("RmDir:")) DoRmDir(Rest());
  if (Strip("GoTo:")) Jump(run);
  if (Begins("UserConditional:") &&
      DoUserConditional(Trim(CopyChars(ScriptRun.CurrentStatement, 17, 300)), help))
    run.next += 2;
  if (Begins("FileConditional:") &&
      DoFileConditional(Trim(CopyChars(ScriptRun.CurrentStatement, 17, 300)), help))
    run.next += 2;
  if (Begins("ShowMessage:")) DoShowMessage(CopyChars(ScriptRun.CurrentStatement, 13, 255));
  if (Begins("DisplayProgress:On")) DisplayRun.DisplayProgress = true;
  if (Begins("DisplayProgress:Off")) DisplayRun.DisplayProgress = false;
  if (Begins("ShowErrorMessage:")) {
    DoShowMessage(CopyChars(ScriptRun.CurrentStatement, 18, 255));
    ReceiverRun.InstallFailed = true;
    run.stop = true;
  }
  if (Strip("LoadFw:")) DoLoadFw(Rest());
  if (Begins("ResetToppy:")) ToppyReset();
  if (Strip("SuccessMsg:")) ScriptRun.SuccessMsg = Rest();
  if (Strip("SuccessTxtFile:")) ScriptRun.SuccessTxtFile = Rest();
  if (Strip("FailMsg:")) ScriptRun.FailMsg = Rest();
  if (Strip("ErrorTxtFile:")) ScriptRun.ErrorTxtFile = Rest();
  if (Strip("MsgTime:")) SetMsgTime();
}

// Percent of the table reached, less one; halves round to the even neighbour.
int BarPosition(int entry, int count) {
  return static_cast<int>(std::nearbyint(entry * 100.0 / count)) - 1;
}
}  // namespace

void DoActions() {
  TMainForm& f = *MainForm;
  f.InstProgressBarPanel->Show();
  TRun run;
  const int count = std::min(ScriptRun.StatementCount, kStatementCapacity);
  while (run.next <= count && !run.stop) {
    f.InstProgressBar->SetPosition(BarPosition(run.next, count));
    Loop().ProcessPendingEvents();
    ToggleDisplayProgress();
    ScriptRun.CurrentStatement = Trim(ScriptRun.Statements[run.next]);
    ++run.next;
    AddLogLine("About to process line: " + ScriptRun.CurrentStatement);
    {
      // What the statement learnt of the receiver's folders holds until its end, no longer.
      const TStatementScope statement;
      Perform(run);
    }
    Loop().ProcessPendingEvents();
  }
  f.InstProgressBarPanel->Hide();
  ShowProgressMsg(ReceiverRun.InstallFailed ? ScriptRun.FailMsg : ScriptRun.SuccessMsg, true, 5);
  f.CloseButton->Show();
}
