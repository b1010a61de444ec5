#include "check/DirectiveScan.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

#include "app/RunState.h"
#include "script/ScriptText.h"
#include "ui/MainForm.h"
#include "util/TextRoutines.h"

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kColourArgument = 12;
const std::string kSaveLog = "SaveLog to:";

const std::array<const char*, 9> kColourDirectives = {
    "Background=RGB(",   "TitleText=RGB(",   "TitleBgd=RGB(",
    "ProgressText=RGB(", "ProgressBgd=RGB(", "HelpText=RGB(",
    "HelpBgd=RGB(",      "MessageText=RGB(", "MessageBgd=RGB("};

const char* ColourDirectiveOf(const std::string& line) {
  for (const char* keyword : kColourDirectives)
    if (StartsWith(line, keyword)) return keyword;
  return nullptr;
}

// Which directives give a pane its text colour and its background, as the run applies them.
struct TColourTarget {
  const char* Pane;
  TControl* (*Control)();
  std::vector<std::string> TextBy;
  std::vector<std::string> BackgroundBy;
};

const std::vector<TColourTarget>& ColourTargets() {
  static const std::vector<TColourTarget> targets = {
      {"title",
       [] { return static_cast<TControl*>(MainForm->Title); },
       {"TitleText=RGB("},
       {"Background=RGB(", "TitleBgd=RGB("}},
      {"demonstration label",
       [] { return static_cast<TControl*>(MainForm->DemoLabel); },
       {"Background=RGB(", "TitleText=RGB("},
       {"TitleBgd=RGB("}},
      {"progress pane",
       [] { return static_cast<TControl*>(MainForm->ProgressLabel1); },
       {"ProgressText=RGB("},
       {"Background=RGB(", "ProgressBgd=RGB("}},
      {"help pane",
       [] { return static_cast<TControl*>(MainForm->HelpLabel); },
       {"ProgressText=RGB(", "HelpText=RGB("},
       {"Background=RGB(", "ProgressBgd=RGB(", "HelpBgd=RGB("}},
      {"text file pane",
       [] { return static_cast<TControl*>(MainForm->Memo); },
       {"HelpText=RGB(", "MessageText=RGB("},
       {"Background=RGB(", "HelpBgd=RGB(", "MessageBgd=RGB("}},
  };
  return targets;
}

bool OneOf(const std::vector<std::string>& keywords, const std::string& keyword) {
  for (const std::string& k : keywords)
    if (k == keyword) return true;
  return false;
}

std::string RgbText(TColor colour) {
  char text[32];
  std::snprintf(text, sizeof text, "RGB(%u,%u,%u)", colour & 0xFF, (colour >> 8) & 0xFF,
                (colour >> 16) & 0xFF);
  return text;
}

bool HasDriveLetter(const std::string& folder) {
  return folder.size() >= 2 && folder[1] == ':' &&
         ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z'));
}

// A folder, written from the root, with "/" at its end.
std::string FolderForm(const fs::path& folder) {
  std::string normal = folder.lexically_normal().string();
  if (normal.empty() || normal.back() != '/') normal += '/';
  return normal;
}

bool OutsidePackage(const std::string& local) {
  const fs::path package = ReceiverRun.AppDir;
  const std::string inside = FolderForm(package);
  const fs::path whole = fs::path(local).is_absolute() ? fs::path(local) : package / local;
  return FolderForm(whole).compare(0, inside.size(), inside) != 0;
}

class TDirectiveScan {
 public:
  explicit TDirectiveScan(const TScriptLines& script) : script_(script) {}

  void Directive(const TStoredLine& line) {
    if (const char* colour = ColourDirectiveOf(line.Text)) return Colour(line, colour);
    if (StartsWith(line.Text, kSaveLog)) return SaveLog(line);
  }

  std::vector<TFinding> Findings() { return std::move(findings_); }

 private:
  void Colour(const TStoredLine& line, const std::string& keyword) {
    const std::string argument = CopyChars(line.Text, keyword.size() + 1, kColourArgument);
    TColor ignored = 0;
    if (TryParseRgb(argument, ignored)) return;
    findings_.push_back(MakeFindingAt(script_.Shown(), line.Line,
                                      script_.ColumnOf(line.Line, line.Text, keyword.size()),
                                      TFindingKind::MalformedColour, keyword, argument));
  }

  // The log is written when the window closes; a folder it cannot go to loses it.
  void SaveLog(const TStoredLine& line) {
    const std::string folder = Trim(After(line.Text, kSaveLog.size()));
    std::string local = folder;
    std::replace(local.begin(), local.end(), '\\', '/');
    std::error_code error;
    TFindingKind kind;
    if (HasDriveLetter(folder))
      kind = TFindingKind::LogFolderDrive;
    else if (OutsidePackage(local))
      kind = TFindingKind::LogFolderOutside;
    else if (!local.empty() && !fs::is_directory(local, error))
      kind = TFindingKind::LogFolderMissing;
    else
      return;
    const std::size_t at = line.Text.find(folder, kSaveLog.size());
    findings_.push_back(MakeFindingAt(
        script_.Shown(), line.Line,
        at == std::string::npos ? 0 : script_.ColumnOf(line.Line, line.Text, at), kind, folder));
  }

  const TScriptLines& script_;
  std::vector<TFinding> findings_;
};
}  // namespace

std::vector<TFinding> ScanDirectives(const TScriptLines& script,
                                     const std::vector<TStoredLine>& directives) {
  TDirectiveScan scan(script);
  for (const TStoredLine& line : directives) scan.Directive(line);
  return scan.Findings();
}

std::vector<TFinding> ScanColourPairs(const std::vector<TPlacedDirective>& directives) {
  std::vector<TFinding> findings;
  for (const TColourTarget& target : ColourTargets()) {
    const TPlacedDirective* text = nullptr;
    const TPlacedDirective* background = nullptr;
    for (const TPlacedDirective& directive : directives) {
      const char* keyword = ColourDirectiveOf(directive.Text);
      if (keyword == nullptr) continue;
      if (OneOf(target.TextBy, keyword)) text = &directive;
      if (OneOf(target.BackgroundBy, keyword)) background = &directive;
    }
    const TControl* control = target.Control();
    if (text == nullptr || background == nullptr || control == nullptr) continue;
    if (control->FontColor() != control->Color()) continue;
    // Named at the later of the two lines: the one that made them equal.
    const TPlacedDirective* later = text > background ? text : background;
    findings.push_back(MakeFinding(later->File, later->Line, TFindingKind::InvisibleText,
                                   target.Pane, RgbText(control->Color())));
  }
  return findings;
}
