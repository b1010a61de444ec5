#include "script/ScriptReader.h"

#include "receiver/ReceiverPath.h"
#include "receiver/ReceiverRunState.h"
#include "script/ScriptContent.h"
#include "script/ScriptDirectives.h"
#include "script/ScriptLineReader.h"
#include "script/ScriptRunState.h"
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

// Past the capacity the read fails at once: a script that cannot be held whole must not run in
// part. False when reading must stop.
bool StoreStatement(std::string line, bool& error, TScriptReadObserver* observer) {
  if (observer != nullptr) observer->StatementStoring();
  if (ReceiverRun.TestMode) line = RedirectToTestFolder(line);
  if (ScriptRun.StatementCount >= kScriptLineCapacity) {
    error = true;
    ShowProgressMsg(CapacityMessage(line), true, 5);
    return false;
  }
  ++ScriptRun.StatementCount;
  ScriptRun.ScriptLines[ScriptRun.StatementCount] = line;
  if (IsValidStatementLine(line)) return true;
  error = true;
  ShowProgressMsg("Error in following configuration file line: " + line, true, 5);
  return true;
}

// False when reading must stop.
bool ReadLine(std::string line, bool& error, TScriptReadObserver* observer) {
  const std::size_t comment = line.find("##");
  if (comment != std::string::npos) line.erase(comment, kCommentCut);
  // The blanks before a comment stay with the line.
  if (Trim(line).empty()) return true;
  if (ApplyDirective(line, error) == TDirectiveResult::Applied) {
    if (observer != nullptr) observer->DirectiveApplied(line);
    return true;
  }
  return StoreStatement(line, error, observer);
}

void ClearScriptLines() {
  for (auto& entry : ScriptRun.ScriptLines) entry.clear();
}

// A file that is no text is refused before any of its lines is applied.
bool RefusedAsBinary(const std::string& file, const std::string& path) {
  TScriptLineReader scan(file);
  const int line = FirstBinaryLine(scan);
  if (line == 0) return false;
  ClearScriptLines();
  ShowProgressMsg(BinaryScriptMessage(path, line), true, 5);
  return true;
}
}  // namespace

std::string CapacityMessage(const std::string& line) {
  return "More than 1000 statement lines in configuration file: " + line;
}

bool ReadScriptLines(TScriptLineReader& reader, TScriptReadObserver* observer) {
  ClearScriptLines();
  bool error = false;
  std::string line;
  while (NextScriptLine(reader, line)) {
    if (observer != nullptr) observer->LineStarting(reader.LineNumber());
    if (!ReadLine(line, error, observer)) break;
  }
  return !error;
}

bool ReadScript(const std::string& path) {
  const auto native = NativeLocalPath(path);
  const std::string file = native ? *native : std::string();
  TScriptLineReader reader(file);
  if (!reader.Good()) {
    ClearScriptLines();
    ShowProgressMsg("Configuration file not found", true, 5);
    return false;
  }
  if (RefusedAsBinary(file, path)) return false;
  return ReadScriptLines(reader);
}
