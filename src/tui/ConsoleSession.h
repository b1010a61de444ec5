#pragma once
#include <deque>
#include <memory>
#include <string>

#include "tui/ConsolePrompts.h"
#include "tui/ConsoleView.h"
#include "tui/LineInput.h"

class TMainForm;
class TTerminal;

// The user's side of a terminal run: turns what arrives on standard input and the signals into
// the window's events, and asks the view to draw. Input from a person at a terminal answers the
// prompt on screen (typed ahead it is dropped, so that no stale key answers a question not yet
// seen); lines from a file or a pipe are kept and answer the prompts in turn.
class TConsoleSession {
 public:
  TConsoleSession(TMainForm& form, TTerminal& terminal);
  ~TConsoleSession();
  TConsoleSession(const TConsoleSession&) = delete;
  TConsoleSession& operator=(const TConsoleSession&) = delete;

  // Bytes read from standard input.
  void Input(const std::string& bytes);
  // Standard input has ended for good (end of a file or pipe, a hung-up terminal).
  void InputEnded();
  // The user asked to close the window: Ctrl-C, or Ctrl-D at a terminal.
  void CloseRequest();
  // The terminal's size changed.
  void Resized();
  // Run by the loop before it blocks and after each pass over events: draws and serves.
  void Idle();
  // Leaves the screen tidy before the process ends.
  void Finish();

  TConsoleView& View() { return view_; }

 private:
  void Handle(const TInputEvent& event);
  void Submit(const std::string& line);
  void ScheduleServe();
  void ServeOne();
  void EndOfInputAnswer(const TPrompt& prompt);
  bool SecretPrompt();

  TMainForm& form_;
  TTerminal& terminal_;
  TPromptController prompts_;
  TConsoleView view_;
  TKeyDecoder keys_;
  TLineDecoder lines_;
  std::deque<std::string> queued_;
  bool inputEnded_ = false;
  bool servePosted_ = false;
  std::string endAnsweredKey_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
