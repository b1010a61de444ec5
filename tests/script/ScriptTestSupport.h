#pragma once
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "toolkit/Control.h"

// A message as the progress pane showed it: its text, the hold it started and when.
struct TShownMessage {
  std::string text;
  int holdMs;
  double at;
};

// Follows the progress pane and the progress bar.
class TPaneRecorder : public TControlObserver {
 public:
  void PropertyChanged(TControl& control, TProperty property) override;
  std::vector<TShownMessage> shown;
  std::vector<int> barPositions;
};

// A run fixture with the package folder as the working folder and the run's defaults applied,
// as the reader, the table and the interpreter find them during a run.
class TScriptTest : public TRunTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the script into the package folder and reads it.
  bool Read(const std::string& script, const std::string& name = "Stowmaster.cfg");
  // Stores the lines as the reader would and builds the table.
  bool Build(const std::vector<std::string>& lines);
  // The table's entries 1 to StatementCount.
  std::vector<std::string> Entries() const;
  // The shown message with this text, or null.
  const TShownMessage* Shown(const std::string& text) const;
  // Runs the whole script in demonstration mode without the set-up screens.
  void RunScript(const std::string& script);
  // The log from the first statement on.
  std::vector<std::string> ActionLog() const;
  std::string App() const;

  TPaneRecorder recorder;
};
