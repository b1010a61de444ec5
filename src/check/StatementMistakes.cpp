#include "check/StatementMistakes.h"

#include <algorithm>
#include <optional>

#include "app/RunState.h"
#include "receiver/CopyPaths.h"
#include "receiver/ReceiverPath.h"
#include "script/ScriptText.h"
#include "script/StatementSyntax.h"
#include "toolkit/LocalFiles.h"
#include "util/TextRoutines.h"

namespace {
const std::string kNoOverwrite = ":NoOverwrite";
const std::string kSeparator = " to ";
constexpr std::size_t kDestinationLimit = 100;

TBlockRole BlockOf(const std::string& line) {
  const TStatementRow* row = BlockRowOf(line);
  return row == nullptr ? TBlockRole::None : row->Block;
}

// A receiver path whose first folder is "ProgramFiles" in any spelling of its letters.
bool IntoProgramFiles(const std::string& path) {
  std::string rest = After(path, 2);
  std::replace(rest.begin(), rest.end(), '/', '\\');
  rest.erase(0, rest.find_first_not_of('\\'));
  return SameTextIgnoringCase(rest.substr(0, rest.find('\\')), "ProgramFiles");
}

class TMistakeScan {
 public:
  explicit TMistakeScan(const TScriptLines& script) : script_(script) {}

  void Statement(const TStoredLine& stored) {
    line_ = stored.Line;
    text_ = stored.Text;
    const std::string text = Trim(stored.Text);
    if (text.empty()) return;
    if (LeftOutOfTable(text)) return LeftOut(text);
    const TStatementRow* row = StatementRowOf(text);
    Blocks(text, row);
    if (row == nullptr) return;
    const std::string argument = StatementArgument(*row, text);
    switch (row->Argument) {
      case TArgumentKind::Firmware:
        if (!firmware_) firmware_ = TFirmwareStep{line_, levels_};
        return;
      case TArgumentKind::Reset:
        return NeedsReceiver();
      case TArgumentKind::Copy:
        return CopyFile(argument);
      case TArgumentKind::ReceiverFile:
      case TArgumentKind::ReceiverFolder:
      case TArgumentKind::Condition:
        return Action(argument);
      case TArgumentKind::TextFile:
        return TextFile(argument);
      default:
        return;
    }
  }

  std::vector<TFinding> Findings() { return std::move(findings_); }

 private:
  // The column of a part of the line, looked for from the position given.
  int Column(const std::string& part, std::size_t from = 0) const {
    const std::size_t at = text_.find(part, from);
    return at == std::string::npos ? 0 : script_.ColumnOf(line_, text_, at);
  }

  void Add(int column, TFindingKind kind, const std::string& first = {},
           const std::string& second = {}) {
    findings_.push_back(MakeFindingAt(script_.Shown(), line_, column, kind, first, second));
  }

  // Only "Else" passes the reader's check among the texts that make the table skip a line.
  void LeftOut(const std::string& text) {
    const std::size_t at = text.find("Else");
    if (at != std::string::npos) Add(Column("Else", 1), TFindingKind::ElseInLine);
  }

  // Follows the conditionals: which branch of which conditional each line stands in. A
  // ShowErrorMessage: ends the run, so the statements after it in its branch never run.
  void Blocks(const std::string& text, const TStatementRow* row) {
    TLevel& level = levels_.back();
    const TBlockRole block = BlockOf(text);
    if (block == TBlockRole::Closes) {
      if (levels_.size() > 1) levels_.pop_back();
      return;
    }
    if (block == TBlockRole::Else) {
      ++level.Branch;
      level.StoppedAt = 0;
      return;
    }
    if (block == TBlockRole::Help) return;
    if (level.StoppedAt > 0) Add(0, TFindingKind::Unreachable, std::to_string(level.StoppedAt));
    if (level.StoppedAt > 0) level.StoppedAt = -1;
    const bool endsRun = row != nullptr && row->Argument == TArgumentKind::RunEnds;
    if (endsRun && level.StoppedAt == 0) level.StoppedAt = line_;
    if (block == TBlockRole::Opens) levels_.push_back({nextConditional_++, 0, 0});
  }

  // A statement in another branch of a conditional than the LoadFw: never runs after it.
  bool ApartFromFirmware() const {
    for (const TLevel& before : firmware_->Levels)
      for (const TLevel& now : levels_)
        if (before.Conditional >= 0 && before.Conditional == now.Conditional &&
            before.Branch != now.Branch)
          return true;
    return false;
  }

  // Over USB the firmware loader gets the receiver, and the run does not take it back.
  void NeedsReceiver() {
    if (!firmware_ || firmware_->Reported || ApartFromFirmware()) return;
    Add(0, TFindingKind::AfterFirmware, std::to_string(firmware_->Line));
    firmware_->Reported = true;
  }

  // Another spelling of the marker stays part of the path.
  void MarkerSpelling(const std::string& argument) {
    const std::string lower = AsciiLower(argument);
    for (std::size_t at = lower.find(":nooverwrite"); at != std::string::npos;
         at = lower.find(":nooverwrite", at + 1)) {
      if (argument.compare(at, kNoOverwrite.size(), kNoOverwrite) == 0) continue;
      const std::string found = argument.substr(at, kNoOverwrite.size());
      return Add(Column(found), TFindingKind::MarkerCase, found);
    }
  }

  void CopyFile(std::string argument) {
    MarkerSpelling(argument);
    const std::size_t marker = argument.find(kNoOverwrite);
    char dropped = 0;
    if (marker != std::string::npos && marker > 0) {
      if (!IsBlank(argument[marker - 1])) dropped = argument[marker - 1];
      argument.erase(marker - 1, kDestinationLimit);
    }
    const std::size_t at = argument.find(kSeparator);
    if (at == std::string::npos) return;  // the reader has reported the line
    const std::string written = argument.substr(at + kSeparator.size());
    const std::string destination = Trim(written.substr(0, kDestinationLimit));
    const std::size_t separator = text_.find(kSeparator);
    const int destinationColumn =
        separator == std::string::npos ? 0 : Column(destination, separator);
    if (written.size() > kDestinationLimit && !Trim(written.substr(kDestinationLimit)).empty())
      Add(destinationColumn, TFindingKind::DestinationCut, destination);
    const std::string source = Trim(argument.substr(0, at));
    const std::string mappedSource = MapScriptPath(source, TPathRole::Source);
    const std::string mappedDestination = MapScriptPath(destination, TPathRole::Destination);
    if (dropped != 0)
      Add(Column(kNoOverwrite), TFindingKind::MarkerWithoutBlank, std::string(1, dropped),
          mappedDestination);
    if (IsReceiverSide(mappedDestination) && !IsRoutedToReceiver(mappedDestination))
      Add(destinationColumn, TFindingKind::DestinationStaysLocal, destination);
    if (IsReceiverSide(mappedSource) && !IsRoutedToReceiver(mappedSource) &&
        !LocalFileExists(mappedSource))
      Add(Column(source), TFindingKind::SourceStaysLocal, source);
    if (IsRoutedToReceiver(mappedSource) || IsRoutedToReceiver(mappedDestination)) NeedsReceiver();
    if (IsRoutedToReceiver(mappedSource)) TestMode(mappedSource, Column(source));
    if (IsRoutedToReceiver(mappedDestination)) TestMode(mappedDestination, destinationColumn);
  }

  void Action(const std::string& argument) {
    const std::string written = Trim(argument);
    const std::string path = Trim(MapScriptPath(written, TPathRole::Destination));
    if (IsReceiverSide(path)) NeedsReceiver();
    if (IsReceiverSide(path)) TestMode(path, Column(written));
  }

  void TestMode(const std::string& path, int column) {
    if (ReceiverRun.TestMode && IntoProgramFiles(path))
      Add(column, TFindingKind::TestModeMissed, path);
  }

  void TextFile(const std::string& argument) {
    const std::string name = Trim(argument);
    if (!name.empty() && !LocalFileExists(name))
      Add(Column(name), TFindingKind::MissingTextFile, name);
  }

  const TScriptLines& script_;
  int line_ = 0;
  std::string text_;
  struct TLevel {
    int Conditional;  // -1 for the script outside any conditional
    int Branch;       // 0 until its first "Else:"
    // The line of a ShowErrorMessage: in the branch; -1 once the line after it is reported.
    int StoppedAt;
  };
  std::vector<TLevel> levels_{{-1, 0, 0}};
  int nextConditional_ = 0;
  struct TFirmwareStep {
    int Line;
    std::vector<TLevel> Levels;
    bool Reported = false;
  };
  std::optional<TFirmwareStep> firmware_;
  std::vector<TFinding> findings_;
};
}  // namespace

std::vector<TFinding> ScanStatementMistakes(const TScriptLines& script,
                                            const std::vector<TStoredLine>& lines) {
  TMistakeScan scan(script);
  for (const TStoredLine& line : lines) scan.Statement(line);
  return scan.Findings();
}
