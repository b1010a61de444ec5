#include "check/PackageCheck.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/ArchivePackage.h"
#include "app/RunState.h"
#include "check/CheckedRead.h"
#include "check/HeadlessRun.h"
#include "check/RawLineScan.h"
#include "check/StatementFileScan.h"
#include "script/ScriptReader.h"
#include "script/ScriptSelection.h"

namespace fs = std::filesystem;

namespace {
const char* const kDefaultScript = "Stowmaster.cfg";

// Where the check looks, and how it names the files to the user.
struct TCheckPlace {
  std::string Folder;      // the package folder, as given or found
  std::string ScriptName;  // the script, relative to the package folder unless absolute
  std::string InArchive;   // for an unpacked archive: "FILE.zip:" and the package root in it

  // A path the user can open from the current folder, or find in the archive.
  std::string Shown(const std::string& name) const {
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
    return {packageFolder, scriptArgument.empty() ? kDefaultScript : scriptArgument, ""};
  if (scriptArgument.empty()) return {".", kDefaultScript, ""};
  const fs::path script(scriptArgument);
  const std::string folder = script.parent_path().string();
  return {folder.empty() ? "." : folder, script.filename().string(), ""};
}

struct TScriptResult {
  std::vector<TFinding> Findings;
  int Statements = 0;
};

TScriptResult Collect(TCheckedRead& read, const std::string& path, const std::string& shown,
                      bool runsStatements) {
  TScriptResult result;
  result.Findings = ScanRawLines(path, shown);
  auto& found = read.Findings();
  if (runsStatements) {
    read.BuildTable();
    const auto files = ScanStatementFiles(read.StoredLines(), shown);
    found.insert(found.end(), files.begin(), files.end());
  }
  result.Findings.insert(result.Findings.end(), found.begin(), found.end());
  std::stable_sort(result.Findings.begin(), result.Findings.end(),
                   [](const TFinding& a, const TFinding& b) { return a.Line < b.Line; });
  result.Statements = read.StatementLines();
  return result;
}

class TPackageCheck {
 public:
  TPackageCheck(const TCheckPlace& place, std::ostream& err) : place_(place), err_(err) {}

  // False when a script cannot be read.
  bool Run(THeadlessRun& run) {
    run.StartRun();
    TCheckedRead first(place_.Shown(place_.ScriptName));
    if (!first.Read(place_.ScriptName)) return Unreadable(place_.ScriptName);
    const std::vector<std::string> others =
        ScriptRun.AllowExtraCfg ? FindOtherScripts() : std::vector<std::string>();
    // With another script to choose, a run drops the first script's statements.
    Report(Collect(first, place_.ScriptName, place_.Shown(place_.ScriptName), others.empty()));
    for (const std::string& other : others)
      if (!CheckSecondRead(run, other)) return false;
    return true;
  }

  int Errors() const { return errors_; }
  int Warnings() const { return warnings_; }
  int Scripts() const { return scripts_; }
  int Statements() const { return statements_; }

 private:
  // The chosen script is read after the first, as a run reads it: sharing the capacity for
  // statement lines, its directives over the first script's.
  bool CheckSecondRead(THeadlessRun& run, const std::string& name) {
    run.StartRun();
    if (!ReadScript(place_.ScriptName)) {
      // The first read's messages are reported already.
    }
    TCheckedRead second(place_.Shown(name));
    if (!second.Read(name)) return Unreadable(name);
    Report(Collect(second, name, place_.Shown(name), true));
    return true;
  }

  bool Unreadable(const std::string& name) {
    err_ << "stowmaster: " << place_.Shown(name) << ": the script cannot be read\n";
    return false;
  }

  void Report(const TScriptResult& result) {
    ++scripts_;
    statements_ += result.Statements;
    for (const TFinding& finding : result.Findings) {
      err_ << FormatFinding(finding) << "\n";
      (finding.Severity == TSeverity::Error ? errors_ : warnings_)++;
    }
  }

  TCheckPlace place_;
  std::ostream& err_;
  int errors_ = 0, warnings_ = 0, scripts_ = 0, statements_ = 0;
};

std::string Counted(int count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

int CheckPlace(const TCheckPlace& place, std::ostream& out, std::ostream& err) {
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
  out << "checked " << Counted(check.Scripts(), "script") << ", "
      << Counted(check.Statements(), "statement line") << ": " << Counted(check.Errors(), "error")
      << ", " << Counted(check.Warnings(), "warning") << "\n";
  return check.Errors() > 0 ? 1 : 0;
}
}  // namespace

int CheckPackage(const std::string& packageFolder, const std::string& scriptArgument,
                 std::ostream& out, std::ostream& err) {
  return CheckPlace(PlaceOf(packageFolder, scriptArgument), out, err);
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
  const std::string script = scriptArgument.empty() ? kDefaultScript : scriptArgument;
  return CheckPlace({unpacked.Folder(), script, archive + ":" + unpacked.Root()}, out, err);
}
