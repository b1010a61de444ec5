#include "script/ScriptSelection.h"

#include <algorithm>
#include <vector>

#include "receiver/ReceiverRunState.h"
#include "script/ScriptLineReader.h"
#include "script/ScriptRunState.h"
#include "script/ScriptText.h"
#include "toolkit/EventLoop.h"
#include "toolkit/LocalFiles.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"
#include "util/TextRoutines.h"

namespace {
constexpr std::size_t kMostChoices = 10;
constexpr std::size_t kScanLimit = 100000;

struct TScriptChoice {
  std::string name;
  std::string summary;
  std::string details;
};

// The text after a heading line's keyword, at most limit characters of it, trimmed.
void Heading(const std::string& line, const std::string& keyword, std::size_t limit,
             std::string& text) {
  if (StartsWith(line, keyword)) text = Trim(CopyChars(line, keyword.size() + 1, limit));
}

TScriptChoice Describe(const std::string& name) {
  TScriptChoice choice{name, "", ""};
  TScriptLineReader reader(name);
  std::string line;
  while (reader.NextLine(line)) {
    Heading(line, "##Summary:", 50, choice.summary);
    Heading(line, "##Details:", 1250, choice.details);
  }
  if (choice.summary.empty()) choice.summary = name;
  return choice;
}

// Neighbours swap while the first one's summary begins with the higher character code, so
// summaries with the same first character keep the search order.
void OrderByFirstCharacter(std::vector<TScriptChoice>& choices) {
  // Compared as unsigned, so that bytes above 127 come after the ASCII letters even where char is
  // signed.
  auto first = [](const TScriptChoice& c) { return static_cast<unsigned char>(c.summary[0]); };
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (std::size_t n = 1; n < choices.size(); ++n)
      if (first(choices[n - 1]) > first(choices[n])) {
        std::swap(choices[n - 1], choices[n]);
        swapped = true;
      }
  }
}

void ShowDetails(const TScriptChoice& choice) {
  TMemo& memo = *MainForm->ChosenOptionMemo;
  memo.Clear();
  memo.Hide();
  memo.AddLine(choice.details);
  memo.Show();
}

int LetUserChoose(const std::vector<TScriptChoice>& choices) {
  TMainForm& f = *MainForm;
  std::vector<std::string> items;
  for (const auto& choice : choices) items.push_back(choice.summary);
  f.FileSelect->SetItems(items);
  f.FileSelect->SetItemIndex(0);
  f.CfgSeln->Show();
  if (f.ProgressLabel1 != nullptr) {
    f.CfgSeln->SetColor(f.ProgressLabel1->Color());
    f.CfgSeln->SetFontColor(f.ProgressLabel1->FontColor());
  }
  f.ChosenOptionMemo->SetColor(f.ChosenOptionGroup->Color());
  // Cleared before the wait, or a choice made earlier would end it at once.
  ScriptRun.FileChosen = false;

  // An index outside the list, such as -1 for no selection, counts as the first choice.
  auto selected = [&f, &choices] {
    const int index = f.FileSelect->ItemIndex();
    return index >= 0 && index < static_cast<int>(choices.size()) ? index : 0;
  };
  // No index equals -1, so the first call below fills the details; later calls redraw them only
  // when the selection has changed.
  int shown = -1;
  auto keepDetailsInStep = [&] {
    if (selected() == shown) return;
    shown = selected();
    ShowDetails(choices[shown]);
  };
  keepDetailsInStep();
  WaitUntil([&] {
    keepDetailsInStep();
    return ScriptRun.FileChosen || ScriptRun.AbortAsked;
  });
  f.CfgSeln->Hide();
  return selected();
}
}  // namespace

// The other scripts of the program's folder, matched without regard to letter case and in name
// order, as the original platform's file system finds them; folders are no scripts.
std::vector<std::string> FindOtherScripts() {
  std::vector<std::string> names;
  for (const std::string& name : FindLocalFiles(".", "Stowmaster*.cfg", kScanLimit))
    if (name != "Stowmaster.cfg" && names.size() < kMostChoices) names.push_back(name);
  return names;
}

void ChooseFile() {
  ScriptRun.FileChosen = true;
}

void SelectScriptFile(std::string& path) {
  const std::vector<std::string> names = FindOtherScripts();
  // Stops at the shorter of the two lists; entries of FileList past the last name keep what they
  // held.
  for (std::size_t n = 0; n < names.size() && n < ReceiverRun.FileList.size(); ++n)
    ReceiverRun.FileList[n] = names[n];
  if (names.empty()) {
    path.clear();
    return;
  }
  if (names.size() == 1) {
    path = names.front();
    return;
  }
  std::vector<TScriptChoice> choices;
  for (const auto& name : names) choices.push_back(Describe(name));
  OrderByFirstCharacter(choices);
  // The index counts in the sorted choices, not in names, so path and summary must both come from
  // this entry.
  const TScriptChoice& chosen = choices[LetUserChoose(choices)];
  path = chosen.name;
  AddLogLine("Selected cfg file with summary: " + chosen.summary);
  AddLogLine(" ");
}
