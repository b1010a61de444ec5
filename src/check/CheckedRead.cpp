#include "check/CheckedRead.h"

#include <algorithm>

#include "app/RunState.h"
#include "script/ScriptLineReader.h"
#include "script/StatementSyntax.h"
#include "script/StatementTable.h"
#include "util/TextRoutines.h"

namespace {
const char* const kNotEnoughEnds = "Not enough \"EndConditional:\" statements";
const char* const kEndConditional = "\"EndConditional:\"";

// The table's messages name the statement "EndConditional:", which is spelt otherwise.
TFindingKind TableKind(const std::string& message) {
  return message.find(kEndConditional) != std::string::npos ? TFindingKind::EndConditionSpelling
                                                            : TFindingKind::RunMessage;
}

TBlockRole BlockOf(const std::string& line) {
  const TStatementRow* row = BlockRowOf(line);
  return row == nullptr ? TBlockRole::None : row->Block;
}
}  // namespace

bool TCheckedRead::Read(const std::string& path) {
  TScriptLineReader reader(path);
  if (!reader.Good()) return false;
  // An earlier read may have left messages in the log; they would otherwise be charged to this
  // script.
  DisplayRun.LogLineCount = 0;
  ReadScriptLines(reader, this);
  // No further line starts after the last one, so its messages are collected here.
  TakeMessages(line_);
  return true;
}

void TCheckedRead::LineStarting(int number) {
  // What is in the log now arose on the previous line, so it is taken before line_ moves on.
  TakeMessages(line_);
  line_ = number;
}

void TCheckedRead::StatementStoring() {
  ++statementLines_;
  // The count does not include this line yet: with 4 stored, it goes to entry 5. Lines past the
  // capacity share the last entry, which keeps the latest line number.
  entryLines_[std::min(ScriptRun.StatementCount + 1, kScriptLineCapacity)] = line_;
}

void TCheckedRead::DirectiveApplied(const std::string& line) {
  directives_.push_back({line_, line});
}

void TCheckedRead::TakeMessages(int line) {
  for (int n = 0; n < DisplayRun.LogLineCount; ++n) {
    const std::string& message = DisplayRun.LogLines[n];
    // The one line the reader logs that is no error.
    if (StartsWith(message, "Title set to \"")) continue;
    findings_.push_back(MakeFinding(name_, line, TFindingKind::RunMessage, message));
  }
  DisplayRun.LogLineCount = 0;
}

void TCheckedRead::BuildTable() {
  DisplayRun.LogLineCount = 0;
  int line = 0;
  std::vector<int> open;
  BuildStatementTable([&](int entry) {
    line = entryLines_.count(entry) ? entryLines_[entry] : 0;
    const std::string text = Trim(ScriptRun.ScriptLines[entry]);
    if (BlockOf(text) == TBlockRole::Opens) open.push_back(line);
    if (BlockOf(text) == TBlockRole::Closes && !open.empty()) open.pop_back();
  });
  TakeTableMessages(line, open);
}

// A build stops at its first error, on the entry it was given last; conditionals left open are
// found only after the last line, and are named by the lines that opened them.
void TCheckedRead::TakeTableMessages(int line, const std::vector<int>& openConditionals) {
  for (int n = 0; n < DisplayRun.LogLineCount; ++n) {
    const std::string& message = DisplayRun.LogLines[n];
    if (!StartsWith(message, kNotEnoughEnds) || openConditionals.empty()) {
      findings_.push_back(MakeFinding(name_, line, TableKind(message), message));
      continue;
    }
    for (const int opened : openConditionals)
      findings_.push_back(MakeFinding(name_, opened, TableKind(message), message));
  }
  DisplayRun.LogLineCount = 0;
}

std::vector<TStoredLine> TCheckedRead::StoredLines() const {
  std::vector<TStoredLine> lines;
  for (const auto& [entry, line] : entryLines_)
    lines.push_back({line, ScriptRun.ScriptLines[entry]});
  return lines;
}
