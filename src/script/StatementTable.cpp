#include "script/StatementTable.h"

#include <algorithm>
#include <array>
#include <string>

#include "receiver/ModeQueries.h"
#include "receiver/ReceiverRunState.h"
#include "script/ScriptRunState.h"
#include "script/ScriptText.h"
#include "script/StatementSyntax.h"
#include "ui/MessagePanes.h"
#include "util/TextRoutines.h"

namespace {
constexpr int kMostLevels = 10;

struct TLevel {
  int help = 0;
  int jump = 0;
  int elseEntry = 0;  // 0: the level has no "Else:" yet
};

std::string Jump(int entry) {
  return "GoTo: " + std::to_string(entry);
}

// The most of the tested path that a demonstration's question names.
constexpr std::size_t kSimulatedPathLength = 100;

// Builds the table line by line; a line that ends the build reports why and makes Add false.
class TTableBuilder {
 public:
  bool Add(const std::string& line) {
    if (const TStatementRow* row = BlockRowOf(line)) return AddBlock(*row, line);
    // Mentions a block marker after its own keyword: such a line takes no entry.
    if (LeftOutOfTable(line)) return true;
    return AddOrdinary(line);
  }

  bool Finish() {
    const bool balanced = depth_ == 0;
    if (!balanced) Fail("Not enough \"EndConditional:\" statements in configuration file");
    ScriptRun.StatementCount = next_;
    return balanced;
  }

 private:
  bool Fail(const std::string& message) {
    ShowProgressMsg(message, true, 5);
    return false;
  }
  // Entries up to and including the end entry must fit in the table.
  bool Room(int entries) { return next_ + entries <= kStatementCapacity; }
  bool TooMany() { return Fail("Too many statements in configuration file"); }

  bool AddBlock(const TStatementRow& row, const std::string& line) {
    switch (row.Block) {
      case TBlockRole::Opens:
        return Open(row.Argument == TArgumentKind::Condition ? DemonstrationForm(row, line) : line);
      case TBlockRole::Help:
        return SetHelp(StatementArgument(row, line));
      case TBlockRole::Else:
        return AddElse();
      case TBlockRole::Closes:
        return Close();
      case TBlockRole::None:
      case TBlockRole::Jump:
        break;
    }
    return AddOrdinary(line);
  }

  bool AddOrdinary(const std::string& line) {
    ScriptRun.Statements[next_] = line;
    if (next_ + 3 >= kStatementCapacity) return TooMany();
    ++next_;
    return true;
  }

  bool Open(const std::string& line) {
    if (depth_ == kMostLevels)
      return Fail("> 10 levels of nesting of conditional statements in configuration file");
    if (!Room(3)) return TooMany();
    TLevel& level = levels_[depth_++];
    level = TLevel{next_ + 1, next_ + 2, 0};
    ScriptRun.Statements[next_] = line;
    ScriptRun.Statements[next_ + 1].clear();
    next_ += 3;
    return true;
  }

  // Help and Else outside any conditional have no entry to write to; they are script errors,
  // as the statements after a stray "Else:" would otherwise run unconditionally.
  bool SetHelp(const std::string& help) {
    if (depth_ == 0) return Fail("\"Help:\" outside a conditional statement in configuration file");
    ScriptRun.Statements[levels_[depth_ - 1].help] = help;
    return true;
  }

  bool AddElse() {
    if (depth_ == 0) return Fail("\"Else:\" outside a conditional statement in configuration file");
    if (!Room(1)) return TooMany();
    TLevel& level = levels_[depth_ - 1];
    level.elseEntry = next_;
    ScriptRun.Statements[level.jump] = Jump(next_ + 1);
    ++next_;
    return true;
  }

  bool Close() {
    if (depth_ == 0) return Fail("Too many \"EndConditional:\" statements in configuration file");
    const TLevel& level = levels_[--depth_];
    ScriptRun.Statements[level.elseEntry != 0 ? level.elseEntry : level.jump] = Jump(next_);
    return true;
  }

  // In demonstration mode a test of a receiver file becomes a question to the user.
  static std::string DemonstrationForm(const TStatementRow& row, const std::string& line) {
    if (!IsDemonstration() || line.find("#:") == std::string::npos) return line;
    const std::string path = Trim(CopyChars(line, row.Keyword.size() + 1, kSimulatedPathLength));
    return "UserConditional: Do you want to simulate \"" + path + "\" being present (Y/N)?";
  }

  int next_ = 1;
  int depth_ = 0;
  std::array<TLevel, kMostLevels> levels_{};
};
}  // namespace

bool BuildStatementTable(const std::function<void(int entry)>& entryStarting) {
  for (auto& entry : ScriptRun.Statements) entry.clear();
  TTableBuilder builder;
  const int count = std::min(ScriptRun.StatementCount, kScriptLineCapacity);
  for (int n = 1; n <= count; ++n) {
    const std::string line = Trim(ScriptRun.ScriptLines[n]);
    if (line.empty()) continue;
    if (entryStarting) entryStarting(n);
    if (!builder.Add(line)) return false;
  }
  return builder.Finish();
}
