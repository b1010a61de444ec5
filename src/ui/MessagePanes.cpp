/*
 * Carries the run's messages to the log, the progress pane and the help pane. ShowProgressMsg logs
 * a text, waits for the previous message's hold to end, then shows the new one and starts the
 * message timer, whose handler ShowTimeComplete ends the hold. The functions share the flags in
 * DisplayRun and need MainForm with its panes already created.
 */
#include "ui/MessagePanes.h"

#include <cmath>

#include "toolkit/EventLoop.h"
#include "ui/DisplayRunState.h"
#include "ui/MainForm.h"
#include "util/Delay.h"
#include "util/ForeignName.h"

namespace {
constexpr int kLinkLimit = 100;

// The cast keeps bytes above 127, as in UTF-8 letters, from being negative where char is signed
// and so ending a link.
bool IsLinkEnd(char c) {
  return static_cast<unsigned char>(c) <= 32;
}
}  // namespace

// Names from a receiver or a server are carried byte for byte, and may hold control bytes: the
// log and the screen show those as tokens, so that a name can neither start a new line nor send
// the terminal a command.
void AddLogLine(const std::string& line) {
  const std::string shown = ForeignName(line);
  // The first 1500 lines fill slots 0 to 1499; after that the count stays at 1500 and each new
  // line replaces slot 1499.
  if (DisplayRun.LogLineCount < kLogCapacity)
    DisplayRun.LogLines[DisplayRun.LogLineCount++] = shown;
  else
    DisplayRun.LogLines[kLogCapacity - 1] = shown;
}

void ShowProgressMsg(std::string text, bool force, double seconds) {
  text = ForeignName(text);
  AddLogLine(text);
  DisplayRun.LastMessage = text;
  if (seconds == 0 || (!force && !DisplayRun.DisplayProgress)) {
    DisplayRun.MessageTimeUp = true;
    return;
  }
  WaitUntil([] { return DisplayRun.MessageTimeUp; });

  TMainForm& f = *MainForm;
  f.ShowMessageTimer.SetEnabled(false);
  DisplayRun.MessageTimeUp = false;
  if (seconds > 0) {
    // The timer counts in milliseconds: 2 seconds gives 2050.
    f.ShowMessageTimer.SetInterval(static_cast<int>(std::lround(seconds * 1000 + 50)));
    f.ShowMessageTimer.SetEnabled(true);
  } else {
    // No timer runs for a negative time, so the flag must be set here or the next shown message
    // would wait for good.
    DisplayRun.MessageTimeUp = true;
  }

  f.ProgressPanel->Show();
  const auto& lines = f.ProgressLabel1->Lines();
  DisplayRun.PreviousProgressText = lines.empty() ? std::string() : lines.front();
  f.ProgressLabel1->Clear();
  f.ProgressLabel1->AddLine(text);
  f.ProgressLabel1->Show();
  f.HelpPanel->Hide();
  Loop().ProcessPendingEvents();
  MarkLinks(*f.ProgressLabel1, text, 0, "http");
}

void ShowHelpText(const std::string& given) {
  const std::string text = ForeignName(given);
  TMainForm& f = *MainForm;
  f.HelpPanel->Show();
  f.HelpLabel->Clear();
  f.HelpLabel->AddLine("");
  f.HelpLabel->AddLine(text);
  f.HelpLabel->Show();
  Loop().ProcessPendingEvents();
  MarkLinks(*f.HelpLabel, text, 2, "http");
}

void ShowTimeComplete() {
  DisplayRun.MessageTimeUp = true;
  MainForm->ShowMessageTimer.SetEnabled(false);
}

void MarkLinks(TRichEditWithLinks& pane, const std::string& text, int offset,
               const std::string& prefix) {
  std::string rest = text;
  int consumed = 0;
  // A mail address may hold blanks among its first characters; the end is searched from the
  // prefix's length on.
  const std::size_t searchFrom = prefix == "mailto:" ? 9 : 1;
  for (std::size_t at = rest.find(prefix); at != std::string::npos; at = rest.find(prefix)) {
    consumed += static_cast<int>(at) + 1;
    rest.erase(0, at + 1);
    const std::string link = text.substr(consumed - 1);
    std::size_t length = link.size();
    for (std::size_t i = searchFrom; i < link.size(); ++i)
      if (IsLinkEnd(link[i])) {
        length = i;
        break;
      }
    length = std::min<std::size_t>(length, kLinkLimit);
    pane.Select(offset + consumed - 1, static_cast<int>(length));
    pane.SetSelLink(true);
  }
  // Leaves nothing selected and the link format off, so text added later is plain.
  pane.Select(0, 0);
  pane.SetSelLink(false);
}

void RecordF1Press() {
  DisplayRun.F1Pressed = true;
  TMainForm& f = *MainForm;
  f.ProgressLabel1->Clear();
  // Written straight to the pane, so LastMessage keeps the text that ToggleDisplayProgress shows
  // again.
  f.ProgressLabel1->AddLine(
      "F1 key press recognised - will be implemented on completion of current action");
  f.ProgressLabel1->Show();
  Delay(true, 2);
}

void ToggleDisplayProgress() {
  if (!DisplayRun.F1Pressed) return;
  DisplayRun.DisplayProgress = !DisplayRun.DisplayProgress;
  if (DisplayRun.DisplayProgress) {
    ShowProgressMsg(DisplayRun.LastMessage, true, DisplayRun.MsgTime);
    ShowHelpText("");
  }
  DisplayRun.F1Pressed = false;
  if (!DisplayRun.DisplayProgress) {
    ShowProgressMsg(DisplayRun.LastScriptMessage, true, DisplayRun.MsgTime);
    ShowHelpText("");
    // ShowHelpText has just made the panel visible, so it is hidden afterwards.
    MainForm->HelpPanel->Hide();
  }
}
