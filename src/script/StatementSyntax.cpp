#include "script/StatementSyntax.h"

#include "receiver/FileActions.h"
#include "receiver/Firmware.h"
#include "receiver/ReceiverFacade.h"
#include "receiver/ReceiverRunState.h"
#include "script/Conditionals.h"
#include "script/ScriptMessage.h"
#include "script/ScriptRunState.h"
#include "script/ScriptText.h"
#include "ui/DisplayRunState.h"
#include "ui/MessagePanes.h"
#include "util/TextRoutines.h"

namespace {
using F = TArgumentForm;
using A = TArgumentKind;
using B = TBlockRole;
using TStep = TStatementStep;
using TArgument = const std::string&;

constexpr std::size_t kConditionLength = 300;
constexpr std::size_t kMessageLength = 255;

// A jump goes forward only, as the table makes them; anything else would let a damaged
// table repeat entries for ever.
void Jump(TStep& step, TArgument target) {
  step.Statement = target;
  long entry = 0;
  if (IsIntegerText(target, 5) && ParseWholeNumber(target, entry) && entry >= step.Next)
    step.Next = static_cast<int>(entry);
}

// A question or a test answered Yes runs the branch after the help text and the jump.
void Question(TStep& step, TArgument question) {
  if (DoUserConditional(question, step.Help)) step.Next += 2;
}
void Condition(TStep& step, TArgument path) {
  if (DoFileConditional(path, step.Help)) step.Next += 2;
}

// The reader takes any line that begins "DisplayProgress:O"; the run knows "On" and "Off".
void DisplayProgress(TStep&, TArgument rest) {
  if (StartsWith(rest, "n")) DisplayRun.DisplayProgress = true;
  if (StartsWith(rest, "ff")) DisplayRun.DisplayProgress = false;
}

void ShowErrorMessage(TStep& step, TArgument message) {
  DoShowMessage(message);
  ReceiverRun.InstallFailed = true;
  step.Stop = true;
}

void SetMsgTime(TStep&, TArgument value) {
  if (!IsPlainNumber(value)) return;
  DisplayRun.MsgTime = TextToReal(value);
  if (DisplayRun.MsgTime == 0)
    ShowProgressMsg("Press F1 for details of operations as they occur", true, 0.1);
}

const std::vector<TStatementRow>& Rows() {
  static const std::vector<TStatementRow> rows = {
      {"CopyFile:", F::Rest, 0, [](TStep&, TArgument a) { DoCopyFile(a); }, A::Copy},
      {"DeleteFile:", F::Rest, 0, [](TStep&, TArgument a) { DoDeleteFile(a); }, A::ReceiverFile},
      {"MkDir:", F::Rest, 0, [](TStep&, TArgument a) { DoMkDir(a); }, A::ReceiverFolder},
      {"RmDir:", F::Rest, 0, [](TStep&, TArgument a) { DoRmDir(a); }, A::ReceiverFolder},
      {"GoTo:", F::Rest, 0, Jump, A::None, B::Jump},
      {"UserConditional:", F::TrimmedCut, kConditionLength, Question, A::Question, B::Opens,
       "UserConditional:"},
      {"FileConditional:", F::TrimmedCut, kConditionLength, Condition, A::Condition, B::Opens,
       "FileConditional:"},
      {"ShowMessage:", F::Cut, kMessageLength, [](TStep&, TArgument a) { DoShowMessage(a); }},
      {"DisplayProgress:O", F::Cut, std::string::npos, DisplayProgress},
      {"ShowErrorMessage:", F::Cut, kMessageLength, ShowErrorMessage, A::RunEnds},
      {"LoadFw:", F::Rest, 0, [](TStep&, TArgument a) { DoLoadFw(a); }, A::Firmware},
      {"ResetToppy:", F::None, 0, [](TStep&, TArgument) { ToppyReset(); }, A::Reset},
      {"SuccessMsg:", F::Rest, 0, [](TStep&, TArgument a) { ScriptRun.SuccessMsg = a; }},
      {"SuccessTxtFile:", F::Rest, 0, [](TStep&, TArgument a) { ScriptRun.SuccessTxtFile = a; },
       A::TextFile},
      {"FailMsg:", F::Rest, 0, [](TStep&, TArgument a) { ScriptRun.FailMsg = a; }},
      {"ErrorTxtFile:", F::Rest, 0, [](TStep&, TArgument a) { ScriptRun.ErrorTxtFile = a; },
       A::TextFile},
      {"MsgTime:", F::Rest, 0, SetMsgTime},
      // The lines of a conditional that the statement table turns into entries of its own.
      {"Help:", F::TrimmedCut, 500, nullptr, A::None, B::Help, "Help:"},
      // Any line that begins "Else" takes the branch; the reader takes only "Else:".
      {"Else:", F::None, 0, nullptr, A::None, B::Else, "Else"},
      {"EndCondition:", F::None, 0, nullptr, A::None, B::Closes, "EndCondition:"},
  };
  return rows;
}
}  // namespace

const std::vector<TStatementRow>& StatementRows() {
  return Rows();
}

const TStatementRow* StatementRowOf(const std::string& text) {
  for (const TStatementRow& row : Rows())
    if (StartsWith(text, std::string(row.Keyword))) return &row;
  return nullptr;
}

const TStatementRow* BlockRowOf(const std::string& text) {
  for (const TStatementRow& row : Rows())
    if (!row.Marker.empty() && StartsWith(text, std::string(row.Marker))) return &row;
  return nullptr;
}

bool LeftOutOfTable(const std::string& text) {
  if (BlockRowOf(text) != nullptr) return false;
  for (const TStatementRow& row : Rows())
    if (!row.Marker.empty() && text.find(row.Marker) != std::string::npos) return true;
  return false;
}

std::string StatementArgument(const TStatementRow& row, const std::string& text) {
  switch (row.Form) {
    case F::Rest:
      return Trim(After(text, row.Keyword.size()));
    case F::Cut:
      return CopyChars(text, row.Keyword.size() + 1, row.Limit);
    case F::TrimmedCut:
      return Trim(CopyChars(text, row.Keyword.size() + 1, row.Limit));
    case F::None:
      break;
  }
  return {};
}

bool IsValidStatementLine(const std::string& line) {
  // Positions count from 1 and an absent keyword counts 0, so the sum is 1 exactly when one
  // keyword begins the line and no other occurs anywhere. The table's own jumps are no
  // script's keyword.
  unsigned long long positions = 0;
  for (const TStatementRow& row : Rows()) {
    if (row.Block == B::Jump) continue;
    const std::size_t at = line.find(row.Keyword);
    if (at != std::string::npos) positions += at + 1;
  }
  if (positions != 1) return false;
  return line.find("CopyFile") == std::string::npos || line.find(" to ") != std::string::npos;
}
