#include "tui/ConsoleSession.h"

#include "app/ClosePaths.h"
#include "toolkit/EventLoop.h"
#include "tui/Terminal.h"
#include "ui/MainForm.h"

TConsoleSession::TConsoleSession(TMainForm& form, TTerminal& terminal)
    : form_(form), terminal_(terminal), prompts_(form), view_(form, terminal, prompts_) {}

TConsoleSession::~TConsoleSession() {
  *alive_ = false;
}

bool TConsoleSession::SecretPrompt() {
  const auto prompt = prompts_.Current();
  return prompt && prompt->Secret;
}

void TConsoleSession::Input(const std::string& bytes) {
  const auto events =
      terminal_.ReadsKeys() ? keys_.Feed(bytes, SecretPrompt()) : lines_.Feed(bytes);
  for (const auto& event : events) Handle(event);
}

void TConsoleSession::InputEnded() {
  if (inputEnded_) return;
  if (!terminal_.ReadsKeys())
    for (const auto& event : lines_.End())
      if (event.Kind != TInputKind::EndOfInput) Handle(event);
  inputEnded_ = true;
  ScheduleServe();
}

void TConsoleSession::Handle(const TInputEvent& event) {
  switch (event.Kind) {
    case TInputKind::Edited:
      if (prompts_.Current())
        view_.SetTyped(keys_.Buffer());
      else
        keys_.Clear();
      break;
    case TInputKind::F1:
      // A "?" from a pipe belongs to the prompt it reaches; in a password it is a character.
      if (!terminal_.InputIsTerminal()) {
        queued_.push_back("?");
        ScheduleServe();
      } else if (!terminal_.ReadsKeys() && SecretPrompt()) {
        Submit("?");
      } else {
        form_.KeyDown(VK_F1);
      }
      break;
    case TInputKind::Line:
      if (!terminal_.InputIsTerminal()) {
        queued_.push_back(event.Text);
        ScheduleServe();
      } else if (prompts_.Current()) {
        Submit(event.Text);
      }
      break;
    case TInputKind::EndOfInput:
      CloseRequest();
      break;
  }
}

void TConsoleSession::Submit(const std::string& line) {
  const bool secret = SecretPrompt();
  view_.Answered(secret ? "" : line);
  const std::string problem = prompts_.Answer(line);
  if (problem.empty()) return;
  view_.Note(problem);
  view_.AskAgain();
}

void TConsoleSession::CloseRequest() {
  form_.Close();
}

void TConsoleSession::Resized() {
  view_.Resized();
}

void TConsoleSession::Idle() {
  view_.Flush();
  ScheduleServe();
}

void TConsoleSession::Finish() {
  view_.Finish();
}

void TConsoleSession::ScheduleServe() {
  if (servePosted_) return;
  const auto prompt = prompts_.Current();
  const bool f1 = !queued_.empty() && queued_.front() == "?";
  // A line answers the prompt on screen only once it is shown: the prompt that the last line
  // answered stays current until the run takes that answer, and must not take the next line.
  const bool answer = prompt && view_.AwaitsAnswer() &&
                      (!queued_.empty() || (inputEnded_ && endAnsweredKey_ != prompt->Key));
  if (!f1 && !answer) return;
  servePosted_ = true;
  // Each answer is an event of its own: the control action it performs may start a nested
  // wait, in which the next prompt is served in turn.
  std::weak_ptr<bool> alive = alive_;
  Loop().Post([this, alive] {
    if (alive.expired()) return;
    servePosted_ = false;
    ServeOne();
  });
}

void TConsoleSession::ServeOne() {
  const auto prompt = prompts_.Current();
  if (!queued_.empty() && queued_.front() == "?" && !(prompt && prompt->Secret)) {
    queued_.pop_front();
    form_.KeyDown(VK_F1);
    return;
  }
  if (!prompt) return;
  view_.Flush();
  if (!view_.AwaitsAnswer()) return;
  if (!queued_.empty()) {
    const std::string line = queued_.front();
    queued_.pop_front();
    Submit(line);
  } else if (inputEnded_) {
    EndOfInputAnswer(*prompt);
  }
}

void TConsoleSession::EndOfInputAnswer(const TPrompt& prompt) {
  // Answer each prompt once only: a prompt that stays would otherwise be answered forever.
  endAnsweredKey_ = prompt.Key;
  if (prompt.Kind == TPromptKind::Close) {
    form_.Close();
  } else {
    // Nobody is left to answer: the run ends as at a hang-up, with its log.
    view_.Note("The input has ended before the installation asked everything.");
    view_.Flush();
    EndFromOutside();
  }
}
