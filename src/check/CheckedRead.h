#pragma once
#include <map>
#include <string>
#include <vector>

#include "check/CheckFindings.h"
#include "check/StatementFileScan.h"
#include "script/ScriptReader.h"

// One script read with the run's own reader and statement table, each message they show named
// by the line it arose on. Needs the run state and window a run has after ResetRunState.
class TCheckedRead : public TScriptReadObserver {
 public:
  explicit TCheckedRead(std::string shownName) : name_(std::move(shownName)) {}

  // False when the file cannot be opened.
  bool Read(const std::string& path);
  // Builds the statement table from what the read stored.
  void BuildTable();

  // The statement lines the read left in ScriptLines, in file order.
  std::vector<TStoredLine> StoredLines() const;
  std::vector<TFinding>& Findings() { return findings_; }
  // Every statement line read, those past the capacity included.
  int StatementLines() const { return statementLines_; }
  // The directive lines that took effect, in file order.
  const std::vector<TStoredLine>& Directives() const { return directives_; }

 private:
  void LineStarting(int number) override;
  void StatementStoring() override;
  void DirectiveApplied(const std::string& line) override;

  // Turns the messages logged since the last call into findings on the line.
  void TakeMessages(int line);
  void TakeTableMessages(int line, const std::vector<int>& openConditionals);

  std::string name_;
  int line_ = 0;
  int statementLines_ = 0;
  std::map<int, int> entryLines_;  // ScriptLines entry -> line of the file it holds
  std::vector<TFinding> findings_;
  std::vector<TStoredLine> directives_;
};
