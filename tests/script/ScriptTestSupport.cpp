/*
 * Supplies the script tests with a prepared run and a record of what the progress pane showed.
 * Read, Build and RunScript all work through the global ScriptRun, and tests then compare its
 * table, the recorder's lists or the log.
 */
#include "ScriptTestSupport.h"

#include <unistd.h>

#include <algorithm>

#include "app/RunState.h"
#include "script/ScriptReader.h"
#include "script/StatementTable.h"
#include "settings/RunDefaults.h"
#include "toolkit/EventLoop.h"

void TPaneRecorder::PropertyChanged(TControl& control, TProperty property) {
  if (property == TProperty::Position && control.Kind() == TControlKind::ProgressBar) {
    barPositions.push_back(static_cast<TProgressBar&>(control).Position());
    return;
  }
  if (property != TProperty::Lines || control.Kind() != TControlKind::RichEdit) return;
  const auto& lines = static_cast<TRichEdit&>(control).Lines();
  // Only a pane of exactly one line counts as a message, so a cleared pane adds nothing. The hold
  // is -1 when the message timer is not running.
  if (lines.size() == 1)
    shown.push_back(
        {lines.front(),
         MainForm->ShowMessageTimer.Enabled() ? MainForm->ShowMessageTimer.Interval() : -1,
         Loop().Now()});
}

void TScriptTest::SetUp() {
  TRunTest::SetUp();
  loop.SetRealGrace(0.2);
  ReceiverRun.AppDir = package->Path().string() + "/";
  ASSERT_EQ(chdir(package->Path().c_str()), 0);
  ResetRunState();
  // Attached last, so that changes made by the set-up itself are not recorded.
  form->ProgressLabel1->AddObserver(&recorder);
  form->InstProgressBar->AddObserver(&recorder);
}

void TScriptTest::TearDown() {
  form->ProgressLabel1->RemoveObserver(&recorder);
  form->InstProgressBar->RemoveObserver(&recorder);
  TRunTest::TearDown();
}

bool TScriptTest::Read(const std::string& script, const std::string& name) {
  PackageFile(name, script);
  return ReadScript(name);
}

bool TScriptTest::Build(const std::vector<std::string>& lines) {
  ScriptRun.StatementCount = static_cast<int>(lines.size());
  // Script lines count from 1: lines[0] goes to ScriptLines[1].
  for (std::size_t n = 0; n < lines.size(); ++n) ScriptRun.ScriptLines[n + 1] = lines[n];
  return BuildStatementTable();
}

std::vector<std::string> TScriptTest::Entries() const {
  // A negative count gives an empty list instead of a reversed range.
  return {ScriptRun.Statements.begin() + 1,
          ScriptRun.Statements.begin() + 1 + std::max(0, ScriptRun.StatementCount)};
}

// Returns the first match. The pointer goes into recorder.shown, so recording or clearing messages
// can invalidate it.
const TShownMessage* TScriptTest::Shown(const std::string& text) const {
  for (const auto& message : recorder.shown)
    if (message.text == text) return &message;
  return nullptr;
}

void TScriptTest::RunScript(const std::string& script) {
  PackageFile("Stowmaster.ini", "[Application Settings]\r\nNoConfigScreens=1\r\n");
  PackageFile("Stowmaster.cfg", "UseDemoMode\r\n" + script);
  RunInstall();
}

std::vector<std::string> TScriptTest::ActionLog() const {
  const auto log = Log();
  auto first = std::find_if(log.begin(), log.end(), [](const std::string& line) {
    return line.rfind("About to process line: ", 0) == 0;
  });
  // Empty when no statement was processed.
  return {first, log.end()};
}

std::string TScriptTest::App() const {
  return ReceiverRun.AppDir;
}
