#include "check/StatementFileScan.h"

#include <algorithm>
#include <cstdio>

#include "app/RunState.h"
#include "check/ReceiverNameCheck.h"
#include "receiver/CopyPaths.h"
#include "receiver/FirmwareFile.h"
#include "receiver/ReceiverPath.h"
#include "script/ScriptText.h"
#include "script/StatementSyntax.h"
#include "toolkit/LocalFiles.h"
#include "util/TextRoutines.h"

namespace {
const std::string kNoOverwrite = ":NoOverwrite";
const std::string kSeparator = " to ";
constexpr std::size_t kDestinationLimit = 100;
constexpr std::size_t kWildcardLimit = 50;

// The same file whatever the separator and letter case it is written with.
std::string Comparable(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  std::transform(path.begin(), path.end(), path.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return path;
}

class TStatementScan {
 public:
  explicit TStatementScan(const std::string& shownName) : name_(shownName) {}

  void Statement(const TStoredLine& stored) {
    line_ = stored.Line;
    const std::string text = Trim(stored.Text);
    const TStatementRow* row = StatementRowOf(text);
    if (row == nullptr) return;
    if (row->Block == TBlockRole::Closes && !guards_.empty()) return guards_.pop_back();
    const std::string argument = StatementArgument(*row, text);
    switch (row->Argument) {
      case TArgumentKind::Copy:
        return CopyFile(argument);
      case TArgumentKind::ReceiverFile:
        return Destination(argument, false);
      case TArgumentKind::ReceiverFolder:
        return Destination(argument, true);
      case TArgumentKind::Question:
        return guards_.push_back("");
      case TArgumentKind::Condition:
        return FileConditional(argument);
      case TArgumentKind::Firmware:
        return LoadFw(argument);
      default:
        return;
    }
  }

  // Moves the findings out, so it is to be called once, after the last statement.
  std::vector<TFinding> Findings() { return std::move(findings_); }

 private:
  void Add(TFindingKind kind, const std::string& first = {}, const std::string& second = {}) {
    findings_.push_back(MakeFinding(name_, line_, kind, first, second));
  }

  // A path inside the package is named from the package folder.
  static std::string Shown(const std::string& path) {
    return StartsWith(path, ReceiverRun.AppDir) ? After(path, ReceiverRun.AppDir.size()) : path;
  }

  // A guard at any depth counts, not just the innermost one. Both sides go through Comparable, so
  // a test of "Source\A.tap" also guards "source/a.tap".
  bool Guarded(const std::string& path) const {
    const std::string wanted = Comparable(path);
    return std::any_of(guards_.begin(), guards_.end(),
                       [&](const std::string& guard) { return guard == wanted; });
  }

  void FileConditional(const std::string& argument) {
    const std::string path = Trim(MapScriptPath(argument, TPathRole::Destination));
    if (IsReceiverSide(path)) CheckReceiverPath(path, false);
    guards_.push_back(Comparable(path));
  }

  void CheckCase(const std::string& path) {
    const auto native = NativeLocalPath(path);
    std::string plain = path;
    std::replace(plain.begin(), plain.end(), '\\', '/');
    if (!native || *native == plain) return;
    // The name the package holds, written as the script writes its paths.
    std::string held = Shown(*native);
    if (held != *native) std::replace(held.begin(), held.end(), '/', '\\');
    Add(TFindingKind::CaseOnlyMatch, Shown(path), held);
  }

  // A file the run reads from the package.
  // Whether the package holds the file.
  bool NeedLocalFile(const std::string& path, TFindingKind missing) {
    if (LocalFileExists(path)) {
      CheckCase(path);
      return true;
    }
    Add(Guarded(path) ? TFindingKind::MissingGuardedFile : missing, Shown(path));
    return false;
  }

  void CheckReceiverPath(const std::string& path, bool folderAction) {
    for (const TFinding& finding : CheckReceiverName(path, folderAction, name_, line_))
      findings_.push_back(finding);
  }

  void Destination(const std::string& argument, bool folderAction) {
    const std::string path = Trim(MapScriptPath(Trim(argument), TPathRole::Destination));
    // A destination on the local side gives no finding.
    if (IsReceiverSide(path)) CheckReceiverPath(path, folderAction);
  }

  // The local files a wildcard source copies, as the run finds them.
  std::vector<std::string> WildcardMatches(const std::string& source) {
    const std::size_t cut = LastSeparator(source);
    const std::string folder = cut == std::string::npos ? "" : source.substr(0, cut);
    std::vector<std::string> names;
    if (cut != std::string::npos && LocalFolderExists(folder)) {
      CheckCase(folder);
      names = FindLocalFiles(folder, source.substr(cut + 1), kWildcardLimit + 1);
    }
    if (names.empty()) Add(TFindingKind::NoWildcardMatch, Shown(source));
    if (names.size() > kWildcardLimit) {
      Add(TFindingKind::WildcardOverFifty, Shown(source));
      names.resize(kWildcardLimit);
    }
    return names;
  }

  void CopyFile(std::string argument) {
    const std::size_t marker = argument.find(kNoOverwrite);
    // The character before the marker goes too: "A.tap to B :NoOverwrite" has the marker at 11, is
    // erased from 10 and leaves "A.tap to B". A marker at 0 is left alone, because marker - 1
    // would wrap round and erase would throw.
    if (marker != std::string::npos && marker > 0) argument.erase(marker - 1, kDestinationLimit);
    const std::size_t at = argument.find(kSeparator);
    if (at == std::string::npos) return;  // the reader has reported the line
    const std::string source = MapScriptPath(Trim(argument.substr(0, at)), TPathRole::Source);
    const std::string destination = MapScriptPath(
        Trim(argument.substr(at + kSeparator.size(), kDestinationLimit)), TPathRole::Destination);
    const bool wildcard = argument.find_first_of("*?") != std::string::npos;

    // Names to append to a destination folder: the source's own, or the matches of a local
    // wildcard. When nothing matches, the list is empty and no path in that folder is checked.
    std::vector<std::string> names{NameOf(source)};
    if (!IsReceiverSide(source) && wildcard) names = WildcardMatches(source);
    if (!IsReceiverSide(source) && !wildcard) NeedLocalFile(source, TFindingKind::MissingFile);
    if (IsRoutedToReceiver(source) && !wildcard) CheckReceiverPath(source, false);
    if (!IsRoutedToReceiver(destination)) return;
    // A destination without a closing separator is the complete receiver path. With one it is a
    // folder, and each file name is added: "#:\Data\" and "a.tap" are checked as "#:\Data\a.tap".
    if (!EndsWithSeparator(destination)) return CheckReceiverPath(destination, false);
    for (const std::string& name : names) CheckReceiverPath(destination + name, false);
  }

  void LoadFw(const std::string& argument) {
    const bool bare = argument.find_first_of("/\\") == std::string::npos;
    const std::string path = bare ? ReceiverRun.AppDir + "Source\\" + argument : argument;
    const std::size_t tfd = path.find(".tfd");
    if (tfd == std::string::npos || tfd + 4 != path.size())
      Add(TFindingKind::InvalidFirmwareFile, Shown(path));
    else if (NeedLocalFile(path, TFindingKind::InvalidFirmwareFile) && !FirmwareSystemId(path))
      Add(TFindingKind::NotFirmware, Shown(path));
    NeedLocalFile(ReceiverRun.AppDir + "TFDN_USB.exe", TFindingKind::MissingDownloadProgram);
  }

  std::string name_;
  int line_ = 0;
  std::vector<TFinding> findings_;
  // The paths tested by the conditionals around the statement; empty for a question.
  std::vector<std::string> guards_;
};
}  // namespace

std::vector<TFinding> ScanStatementFiles(const std::vector<TStoredLine>& lines,
                                         const std::string& shownName) {
  // One scan serves the whole list, because the open guards carry over from line to line.
  TStatementScan scan(shownName);
  for (const TStoredLine& line : lines) scan.Statement(line);
  return scan.Findings();
}
