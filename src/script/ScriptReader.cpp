#include "script/ScriptReader.h"

#include "app/RunState.h"
#include "receiver/ReceiverPath.h"
#include "script/ScriptDirectives.h"
#include "script/ScriptLineReader.h"
#include "script/StatementSyntax.h"
#include "toolkit/LocalFiles.h"
#include "ui/MessagePanes.h"
#include "util/TextRoutines.h"

namespace {
constexpr std::size_t kLongestLine = 200;
constexpr std::size_t kCommentCut = 200;

// The next line to look at, trimmed. An overlong line is dropped together with the overlong
// lines after it; the first line of normal length takes its place as it was read, untrimmed
// (empty at the end of the text).
bool NextScriptLine(TScriptLineReader& reader, std::string& line) {
  std::string raw;
  if (!reader.NextLine(raw)) return false;
  line = Trim(raw);
  while (line.size() > kLongestLine) {
    if (!reader.NextLine(raw)) raw.clear();
    line = raw;
    if (Trim(raw).size() <= kLongestLine) break;
    line = Trim(raw);
  }
  return true;
}

void StoreStatement(std::string line, bool& error, TScriptReadObserver* observer) {
  if (observer != nullptr) observer->StatementStoring();
  if (RunState.StatementCount < kScriptLineCapacity) ++RunState.StatementCount;
  if (RunState.TestMode) line = RedirectToTestFolder(line);
  RunState.ScriptLines[RunState.StatementCount] = line;
  if (IsValidStatementLine(line)) return;
  error = true;
  ShowProgressMsg("Error in following configuration file line: " + line, true, 5);
}

void ReadLine(std::string line, bool& error, TScriptReadObserver* observer) {
  const std::size_t comment = line.find("##");
  if (comment != std::string::npos) line.erase(comment, kCommentCut);
  // The blanks before a comment stay with the line.
  if (Trim(line).empty()) return;
  if (ApplyDirective(line, error) == TDirectiveResult::Applied) return;
  StoreStatement(line, error, observer);
}
}  // namespace

bool ReadScriptLines(TScriptLineReader& reader, TScriptReadObserver* observer) {
  for (auto& entry : RunState.ScriptLines) entry.clear();
  bool error = false;
  std::string line;
  while (NextScriptLine(reader, line)) {
    if (observer != nullptr) observer->LineStarting(reader.LineNumber());
    ReadLine(line, error, observer);
  }
  return !error;
}

bool ReadScript(const std::string& path) {
  const auto native = NativeLocalPath(path);
  TScriptLineReader reader(native ? *native : std::string());
  if (!reader.Good()) {
    for (auto& entry : RunState.ScriptLines) entry.clear();
    ShowProgressMsg("Configuration file not found", true, 5);
    return false;
  }
  return ReadScriptLines(reader);
}
