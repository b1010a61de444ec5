#pragma once
#include <array>
#include <string>

constexpr int kScriptLineCapacity = 1000;
constexpr int kStatementCapacity = 1200;

struct TUserAnswer {
  bool Answered = false;
  bool Yes = false;
};

// The script's lines and statements, what its directives set for the end of the run, and the
// user's answers that its statements wait for. Used only on the window's thread.
struct TScriptRunState {
  // Entries count from 1, index 0 is unused.
  std::array<std::string, kScriptLineCapacity + 1> ScriptLines;
  int StatementCount = 0;
  std::array<std::string, kStatementCapacity + 1> Statements;
  std::string CurrentStatement;
  bool AllowExtraCfg = false;

  std::string SuccessMsg;
  std::string FailMsg;
  std::string SuccessTxtFile;
  std::string ErrorTxtFile;
  std::string LogFolder;

  bool FileChosen = false;
  bool AbortAsked = false;
  TUserAnswer UserAnswer;
};

extern TScriptRunState ScriptRun;
