#pragma once
#include <string>

class TRichEditWithLinks;

// The only ways the run reports. Every shown message is also logged.

// Logs the text and, unless it is log-only, shows it in the progress pane and holds the pane
// for the given seconds (plus 50 ms): the next shown message waits until the hold is over.
// The text is taken as a copy: callers pass run-state texts that showing it changes.
// Seconds 0, or an unforced message while progress display is off, is log-only. Negative
// seconds show the message with no hold at all.
void ShowProgressMsg(std::string text, bool force, double seconds);
// Shows the text as the second line of the help pane; not logged, not held.
void ShowHelpText(const std::string& text);
// Appends a line to the in-memory log; when it is full, the last line is overwritten.
void AddLogLine(const std::string& line);
// Applies a waiting F1 press: switches between detailed and quiet display.
void ToggleDisplayProgress();
// Marks as links the runs of text that begin with the prefix, in text that the pane already
// holds from position offset on.
void MarkLinks(TRichEditWithLinks& pane, const std::string& text, int offset,
               const std::string& prefix);
// The message timer's handler: the current display time is over.
void ShowTimeComplete();
// The F1 key reached the window.
void RecordF1Press();
