#include "ScriptFuzzEntry.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "app/RunState.h"
#include "script/ScriptLineReader.h"
#include "script/ScriptReader.h"
#include "script/StatementTable.h"
#include "settings/RunDefaults.h"
#include "toolkit/VirtualEventLoop.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"
#include "util/TextRoutines.h"

namespace {
void Require(bool condition) {
  if (!condition) std::abort();
}

TMainForm& Window() {
  static std::unique_ptr<TMainForm> form = [] {
    auto made = std::make_unique<TMainForm>();
    made->ShowMessageTimer.OnTimer = ShowTimeComplete;
    MainForm = made.get();
    made->FormCreate();
    return made;
  }();
  return *form;
}

// Every jump of a table built from a clean read points forward and lands inside it; the end entry
// is empty.
void CheckTable() {
  const int count = ScriptRun.StatementCount;
  Require(count >= 1 && count <= kStatementCapacity);
  Require(ScriptRun.Statements[count].empty());
  for (int n = 1; n <= count; ++n) {
    const std::string& entry = ScriptRun.Statements[n];
    if (!StartsWith(entry, "GoTo: ")) continue;
    long target = 0;
    Require(ParseWholeNumber(entry.substr(6), target));
    Require(target > n && target <= count);
  }
}
}  // namespace

void RunScriptInput(const std::uint8_t* data, std::size_t size) {
  static TVirtualEventLoop loop(0.0);
  SetLoop(&loop);
  MainForm = &Window();
  ClearRunState();
  ResetRunState();

  std::stringbuf buffer(std::string(reinterpret_cast<const char*>(data), size));
  TScriptLineReader reader(buffer);
  const bool read = ReadScriptLines(reader);
  Require(ScriptRun.StatementCount >= 0 && ScriptRun.StatementCount <= kScriptLineCapacity);
  // A run goes on only from a clean read and build; only such a table must be sound.
  if (BuildStatementTable() && read) CheckTable();
}
