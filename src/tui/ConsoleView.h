#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/Control.h"
#include "tui/ConsolePrompts.h"
#include "tui/DisplayText.h"

class TRichEditWithLinks;

class TMainForm;
class TTerminal;

// Draws the window model on a terminal as lines. Every text the window shows (the title, each
// progress message, help lines, screens, the outcome file, answered prompts) is written once
// into the terminal's scrollback, in order, wrapped at blanks to the terminal's width and never
// cut. The copy's percentage, the run's bar and the prompt form a live area at the bottom that
// is redrawn in place. Without a terminal on the output there is no live area and nothing is
// wrapped: each text is one line.
class TConsoleView : public TControlObserver {
 public:
  TConsoleView(TMainForm& form, TTerminal& terminal, TPromptController& prompts);
  ~TConsoleView() override;
  TConsoleView(const TConsoleView&) = delete;
  TConsoleView& operator=(const TConsoleView&) = delete;

  // Draws what has changed since the last call.
  void Flush();
  // The line being typed, shown after the prompt (key-by-key input only).
  void SetTyped(const std::string& typed);
  // An answer was entered: the prompt and the answer stay on screen as a line.
  void Answered(const std::string& shownAnswer);
  // A line of the front end's own, such as why an answer was not taken.
  void Note(const std::string& text);
  // Whether a prompt is on screen and waits for its answer: not yet answered, or asked again
  // after an answer it could not take. Lines from a pipe answer only such a prompt.
  bool AwaitsAnswer() const { return prompt_.has_value() && promptShown_ && answeredKey_.empty(); }
  // The last answer could not be taken: the prompt is asked again.
  void AskAgain();
  // The terminal may have a new width.
  void Resized();
  // The session ends: the current message stays, the prompt and bars go.
  void Finish();

  void PropertyChanged(TControl& control, TProperty property) override;

 private:
  void Observe(TControl& control, bool add);
  void DrawHeader();
  void DrawProgress();
  void PrintPaneOnce(TRichEditWithLinks& pane, int count);
  void DrawHelp();
  void DrawMemo();
  void DrawLabels();
  void DrawPrompt();
  void Permanent(const TDisplayLine& line, int indent = 0);
  void Permanent(const std::string& text);
  int DrawnRows() const;
  void EraseLive();
  std::vector<std::string> LiveLines() const;
  void UpdateLive(bool force);
  void Emit();
  int Columns() const;
  bool Live() const;

  TMainForm& form_;
  TTerminal& terminal_;
  TPromptController& prompts_;
  bool dirty_ = true;
  std::string out_;
  std::vector<std::string> drawn_;  // the live lines on screen now

  int progressGen_ = 0, shownProgressGen_ = -1;
  int helpGen_ = 0, shownHelpGen_ = -1;
  int memoGen_ = 0, shownMemoGen_ = -1;
  std::string header_;
  // The message pane as written last and before that, and whether a question came since.
  std::vector<TDisplayLine> lastPane_, paneBeforeLast_;
  bool askedSincePane_ = false;
  int copyPercent_ = -1;  // the copy under way, from the help pane
  std::map<std::string, std::string> labels_;
  std::optional<TPrompt> prompt_;
  std::string promptKey_;
  // The prompt just answered, while the run has not yet acted on the answer.
  std::string answeredKey_;
  bool EndsAPrompt(const TControl& control) const;
  bool promptShown_ = false;
  std::string typed_;
  bool finished_ = false;
};
