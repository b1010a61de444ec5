#pragma once
#include <optional>
#include <string>
#include <vector>

class TMainForm;

enum class TPromptKind {
  AbortQuestion,
  Splash,
  ScriptChoice,
  FtpSettings,
  Connection,
  YesNo,
  Close,
  Button
};

// What the window asks of the user just now, as a terminal prompt.
struct TPrompt {
  TPromptKind Kind;
  // Changes whenever the screen behind the prompt changes, so that it is shown again.
  std::string Key;
  // Lines shown once above the prompt (the core's 8-bit text).
  std::vector<std::string> Intro;
  std::string Label;
  // What is typed is not shown.
  bool Secret = false;
};

// Derives the prompt from which controls are visible, and answers it with the control action
// that a click or a keystroke in the window performs (Click, Choose, SetText). Screens it does
// not know still get a prompt for their visible button.
class TPromptController {
 public:
  explicit TPromptController(TMainForm& form) : form_(form) {}

  std::optional<TPrompt> Current();
  // Takes an answer to the current prompt. Returns a message for the user when the answer
  // was not one the prompt takes (it is then asked again), else an empty text.
  std::string Answer(const std::string& line);

 private:
  std::optional<TPrompt> FtpPrompt();
  std::string AnswerFtp(const std::string& line);
  std::string AnswerChoice(const std::string& line);

  TMainForm& form_;
  // The FTP screen is a row of prompts: the address kind, the address, port, user, password.
  int ftpStep_ = 0;
  int ftpRound_ = 0;
  bool ftpShown_ = false;
};
