#include "check/PackageCheck.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <vector>

#include "app/ArchivePackage.h"
#include "app/DemoFindings.h"
#include "app/RunState.h"
#include "check/CheckedRead.h"
#include "check/DirectiveScan.h"
#include "check/HeadlessRun.h"
#include "check/RawLineScan.h"
#include "check/ScriptLines.h"
#include "check/StatementFileScan.h"
#include "check/StatementMistakes.h"
#include "script/ScriptReader.h"
#include "script/ScriptSelection.h"
#include "toolkit/JpegPicture.h"
#include "util/TextRoutines.h"

namespace fs = std::filesystem;

namespace {
const char* const kDefaultScript = "Stowmaster.cfg";
const char* const kSplash = "Splash.jpg";

// Where the check looks, and how it names the files to the user.
struct TCheckPlace {
  std::string Folder;          // the package folder, as given or found
  std::string ScriptName;      // the script, relative to the package folder unless absolute
  bool AsTheRunNames = false;  // files named as the run names them, from the package folder
  std::string InArchive;       // for an unpacked archive: "FILE.zip:" and the package root in it

  // A path the user can open from the current folder, or find in the archive.
  std::string Shown(const std::string& name) const {
    if (AsTheRunNames) return name;
    if (!InArchive.empty() && !fs::path(name).is_absolute())
      return InArchive + fs::path(name).lexically_normal().string();
    if (fs::path(name).is_absolute() || Folder == ".") return name;
    return (fs::path(Folder) / name).lexically_normal().string();
  }
};

// With a package folder the script is found in it, as a run finds it; without one the
// script's own folder is the package folder.
TCheckPlace PlaceOf(const std::string& packageFolder, const std::string& scriptArgument) {
  if (!packageFolder.empty())
    return {packageFolder, scriptArgument.empty() ? kDefaultScript : scriptArgument, false, ""};
  if (scriptArgument.empty()) return {".", kDefaultScript, false, ""};
  const fs::path script(scriptArgument);
  const std::string folder = script.parent_path().string();
  return {folder.empty() ? "." : folder, script.filename().string(), false, ""};
}

struct TScriptResult {
  std::vector<TFinding> Findings;
  int Statements = 0;
};

TScriptResult Collect(TCheckedRead& read, const std::string& path, const std::string& shown,
                      bool runsStatements) {
  TScriptResult result;
  result.Findings = ScanRawLines(path, shown);
  const TScriptLines lines(shown, path);
  auto& found = read.Findings();
  const auto directives = ScanDirectives(lines, read.Directives());
  found.insert(found.end(), directives.begin(), directives.end());
  if (runsStatements) {
    read.BuildTable();
    const auto files = ScanStatementFiles(read.StoredLines(), shown);
    found.insert(found.end(), files.begin(), files.end());
    const auto mistakes = ScanStatementMistakes(lines, read.StoredLines());
    found.insert(found.end(), mistakes.begin(), mistakes.end());
  }
  result.Findings.insert(result.Findings.end(), found.begin(), found.end());
  result.Statements = read.StatementLines();
  return result;
}

void AddPlaced(std::vector<TPlacedDirective>& placed, const TCheckedRead& read,
               const std::string& shown) {
  for (const TStoredLine& line : read.Directives()) placed.push_back({shown, line.Line, line.Text});
}

// The run shows "Splash.jpg" before it reads the script; one it cannot decode is left out.
std::vector<TFinding> SplashFindings(const std::string& shown) {
  std::error_code error;
  if (!fs::is_regular_file(kSplash, error)) return {};
  TPicture picture;
  std::string why;
  if (LoadJpegPicture(kSplash, picture, why)) return {};
  const std::string prefix = std::string(kSplash) + ": ";
  if (StartsWith(why, prefix)) why.erase(0, prefix.size());
  return {MakeFinding(shown, 0, TFindingKind::SplashNotPicture, why)};
}

class TPackageCheck {
 public:
  TPackageCheck(const TCheckPlace& place, std::ostream& err) : place_(place), err_(err) {}

  // False when a script cannot be read.
  bool Run(THeadlessRun& run) {
    run.StartRun();
    const std::string shown = place_.Shown(place_.ScriptName);
    TCheckedRead first(shown);
    if (!first.Read(place_.ScriptName)) return Unreadable(place_.ScriptName);
    const std::vector<std::string> others =
        ScriptRun.AllowExtraCfg ? FindOtherScripts() : std::vector<std::string>();
    // With another script to choose, a run drops the first script's statements.
    TScriptResult result = Collect(first, place_.ScriptName, shown, others.empty());
    const auto splash = SplashFindings(place_.Shown(kSplash));
    result.Findings.insert(result.Findings.begin(), splash.begin(), splash.end());
    if (others.empty()) {
      std::vector<TPlacedDirective> placed;
      AddPlaced(placed, first, shown);
      AddAll(result.Findings, ScanColourPairs(placed));
    }
    Report(place_.ScriptName, result);
    for (const std::string& other : others)
      if (!CheckSecondRead(run, other)) return false;
    return true;
  }

  int Errors() const { return errors_; }
  int Warnings() const { return warnings_; }
  int Scripts() const { return scripts_; }
  int Statements() const { return statements_; }
  const std::vector<TScriptFinding>& Found() const { return found_; }

 private:
  static void AddAll(std::vector<TFinding>& to, const std::vector<TFinding>& from) {
    to.insert(to.end(), from.begin(), from.end());
  }

  // The chosen script is read after the first, as a run reads it: sharing the capacity for
  // statement lines, its directives over the first script's. The first read's findings are
  // reported already; its directives count for the window the two reads leave.
  bool CheckSecondRead(THeadlessRun& run, const std::string& name) {
    run.StartRun();
    const std::string firstShown = place_.Shown(place_.ScriptName);
    TCheckedRead first(firstShown);
    first.Read(place_.ScriptName);
    TCheckedRead second(place_.Shown(name));
    if (!second.Read(name)) return Unreadable(name);
    TScriptResult result = Collect(second, name, place_.Shown(name), true);
    std::vector<TPlacedDirective> placed;
    AddPlaced(placed, first, firstShown);
    AddPlaced(placed, second, place_.Shown(name));
    AddAll(result.Findings, ScanColourPairs(placed));
    Report(name, result);
    return true;
  }

  bool Unreadable(const std::string& name) {
    err_ << "stowmaster: " << place_.Shown(name) << ": the script cannot be read\n";
    return false;
  }

  // A finding that two reads both give (a directive of the first script) is said once.
  void Report(const std::string& script, TScriptResult result) {
    ++scripts_;
    statements_ += result.Statements;
    std::stable_sort(result.Findings.begin(), result.Findings.end(),
                     [](const TFinding& a, const TFinding& b) { return a.Line < b.Line; });
    for (const TFinding& finding : result.Findings) {
      const std::string line = FormatFinding(finding);
      if (!said_.insert(line).second) continue;
      err_ << line << "\n";
      (finding.Severity == TSeverity::Error ? errors_ : warnings_)++;
      found_.push_back({script, finding});
    }
  }

  TCheckPlace place_;
  std::ostream& err_;
  int errors_ = 0, warnings_ = 0, scripts_ = 0, statements_ = 0;
  std::set<std::string> said_;
  std::vector<TScriptFinding> found_;
};

std::string Counted(int count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// The check of a package as CheckPackage describes it; found, when given, gets every finding.
int RunCheck(const TCheckPlace& place, std::ostream& out, std::ostream& err,
             std::vector<TScriptFinding>* found) {
  std::error_code error;
  if (!fs::is_directory(place.Folder, error)) {
    err << "stowmaster: the package folder " << place.Folder << " does not exist\n";
    return 2;
  }
  THeadlessRun run(place.Folder);
  if (!run.Entered()) {
    err << "stowmaster: the package folder " << place.Folder << " cannot be opened\n";
    return 2;
  }
  if (!fs::is_regular_file(place.ScriptName, error)) {
    err << "stowmaster: " << place.Shown(place.ScriptName) << ": Configuration file not found\n";
    return 2;
  }
  TPackageCheck check(place, err);
  try {
    if (!check.Run(run)) return 2;
  } catch (const EStalledLoop& stalled) {
    err << "stowmaster: the check could not finish: " << stalled.what() << "\n";
    return 2;
  }
  if (found != nullptr) *found = check.Found();
  out << "checked " << Counted(check.Scripts(), "script") << ", "
      << Counted(check.Statements(), "statement line") << ": " << Counted(check.Errors(), "error")
      << ", " << Counted(check.Warnings(), "warning") << "\n";
  return check.Errors() > 0 ? 1 : 0;
}
}  // namespace

int CheckPackage(const std::string& packageFolder, const std::string& scriptArgument,
                 std::ostream& out, std::ostream& err) {
  return RunCheck(PlaceOf(packageFolder, scriptArgument), out, err, nullptr);
}

std::vector<TScriptFinding> PackageFindings(const std::string& packageFolder,
                                            const std::string& scriptArgument) {
  TCheckPlace place = PlaceOf(packageFolder, scriptArgument);
  place.AsTheRunNames = true;
  std::ostringstream out, err;
  std::vector<TScriptFinding> found;
  RunCheck(place, out, err, &found);
  return found;
}

void PrepareDemoFindings(const std::string& packageFolder, const std::string& scriptArgument) {
  std::vector<TDemoFinding> shown;
  for (const TScriptFinding& found : PackageFindings(packageFolder, scriptArgument))
    if (!IsRunMessage(found.Finding))
      shown.push_back({found.Script, FormatFindingByLine(found.Finding)});
  SetDemoFindings(std::move(shown));
}

int CheckPackageArchive(const std::string& archive, const std::string& scriptArgument,
                        std::ostream& out, std::ostream& err) {
  // The check's one write: the private copy, removed when it returns.
  TUnpackedArchive unpacked;
  const std::string refusal = unpacked.Unpack(archive);
  if (!refusal.empty()) {
    err << refusal << "\n";
    return 2;
  }
  TCheckPlace place = PlaceOf(unpacked.Folder(), scriptArgument);
  place.InArchive = archive + ":" + unpacked.Root();
  return RunCheck(place, out, err, nullptr);
}
