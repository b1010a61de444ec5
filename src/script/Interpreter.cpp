#include "script/Interpreter.h"

#include <algorithm>
#include <cmath>

#include "receiver/ReceiverRunState.h"
#include "receiver/StatementListings.h"
#include "script/ScriptRunState.h"
#include "script/StatementSyntax.h"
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

// Each row of the syntax table whose keyword begins the entry acts on it, in the table's order;
// a row that takes the rest of the line leaves the entry without its keyword for the rows after.
void Perform(TRun& run) {
  const std::string& help = ScriptRun.Statements[std::min(run.next, kStatementCapacity)];
  TStatementStep step{ScriptRun.CurrentStatement, help, run.next, run.stop};
  for (const TStatementRow& row : StatementRows()) {
    if (row.Perform == nullptr || !StartsWith(step.Statement, std::string(row.Keyword))) continue;
    const std::string argument = StatementArgument(row, step.Statement);
    if (row.Form == TArgumentForm::Rest) step.Statement.erase(0, row.Keyword.size());
    row.Perform(step, argument);
  }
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
