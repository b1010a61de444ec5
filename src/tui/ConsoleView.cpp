#include "tui/ConsoleView.h"

#include <algorithm>
#include <cstdlib>

#include "tui/Terminal.h"
#include "ui/MainForm.h"

namespace {
constexpr int kBarWidth = 30;
constexpr int kHelpIndent = 4;

// The help pane shows a copy under way as its one line "Copy {n}% complete".
int CopyPercent(const std::vector<std::string>& lines) {
  // Returns -1 unless the pane holds an empty line followed by the copy line: {"", "Copy 42%
  // complete"} gives 42.
  if (lines.size() != 2 || !lines[0].empty()) return -1;
  const std::string& line = lines[1];
  const std::string head = "Copy ", tail = "% complete";
  // Requiring at least one character between head and tail keeps the two from overlapping and
  // keeps an empty string from std::stoi, which would throw.
  if (line.size() <= head.size() + tail.size() || line.rfind(head, 0) != 0 ||
      line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
    return -1;
  const std::string digits = line.substr(head.size(), line.size() - head.size() - tail.size());
  // At most three digits keeps std::stoi in range; 999 passes here and is cut to 100 below.
  if (digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::min(100, std::stoi(digits));
}

std::string Bar(int percent, int width) {
  // The division rounds down, so 42 percent of width 30 fills 12 places, and 99 percent fills 29:
  // the bar is full only at 100.
  const int filled = std::clamp(percent, 0, 100) * width / 100;
  return "[" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(width - filled), '-') + "]";
}

// A choice "  1) text" wraps with its text's left edge.
int HangingIndent(const std::string& line) {
  const std::size_t text = line.find_first_not_of(' ');
  if (text == std::string::npos) return 0;
  const std::size_t close = line.find(") ", text);
  const bool numbered = close != std::string::npos && close > text &&
                        line.find_first_not_of("0123456789", text) == close;
  return static_cast<int>(numbered ? close + 2 : text);
}

// A line without spans is blank too, while one that holds only spaces is not.
bool IsBlank(const TDisplayLine& line) {
  for (const auto& span : line)
    if (!span.Text.empty()) return false;
  return true;
}
}  // namespace

TConsoleView::TConsoleView(TMainForm& form, TTerminal& terminal, TPromptController& prompts)
    : form_(form), terminal_(terminal), prompts_(prompts) {
  Observe(form_, true);
}

// Walks the control tree again to unregister, so the form must still exist when the view is
// destroyed.
TConsoleView::~TConsoleView() {
  Observe(form_, false);
}

void TConsoleView::Observe(TControl& control, bool add) {
  if (add)
    control.AddObserver(this);
  else
    control.RemoveObserver(this);
  for (const auto& child : control.Children()) Observe(*child, add);
}

void TConsoleView::PropertyChanged(TControl& control, TProperty property) {
  dirty_ = true;
  // A prompt's own controls going away mean the run has taken the answer and moved on; other
  // changes (the help pane hidden by the answer itself) do not.
  if (property == TProperty::Visible && !control.Visible() && EndsAPrompt(control))
    answeredKey_.clear();
  // The counters only grow from 0, so a shown value of -1 never matches and forces a pane to be
  // drawn afresh when it returns.
  if (property == TProperty::Lines || property == TProperty::Visible) {
    if (&control == form_.ProgressLabel1) ++progressGen_;
    if (&control == form_.HelpLabel) ++helpGen_;
    if (&control == form_.Memo) ++memoGen_;
  }
}

bool TConsoleView::EndsAPrompt(const TControl& control) const {
  const TControlKind kind = control.Kind();
  return kind == TControlKind::Button || kind == TControlKind::GroupBox ||
         kind == TControlKind::RadioGroup || &control == form_.AYS;
}

bool TConsoleView::Live() const {
  return terminal_.OutputIsTerminal();
}

int TConsoleView::Columns() const {
  return std::max(1, terminal_.Width() - 1);
}

void TConsoleView::Flush() {
  if (finished_) return;
  if (dirty_) {
    // Cleared before drawing, so that a change reported during the Draw steps is kept for the next
    // Flush.
    dirty_ = false;
    DrawHeader();
    DrawProgress();
    DrawHelp();
    DrawLabels();
    DrawMemo();
    DrawPrompt();
  }
  // Needed even when nothing is dirty, as it compares the live lines with the drawn ones and
  // writes only on a difference.
  UpdateLive(false);
  Emit();
}

void TConsoleView::Emit() {
  if (out_.empty()) return;
  terminal_.Write(out_);
  out_.clear();
}

// The live rows are each shorter than the terminal they were drawn on. A terminal that has
// narrowed since wraps each anew (as terminals that reflow do), so the rows to go up are counted
// at its width now: the first row of the live area is erased with the rest, never left behind.
int TConsoleView::DrawnRows() const {
  const int width = std::max(1, terminal_.Width());
  int rows = 0;
  for (const std::string& line : drawn_)
    rows += std::max(1, (DisplayWidth(line) + width - 1) / width);
  return rows;
}

void TConsoleView::EraseLive() {
  if (drawn_.empty()) return;
  out_ += '\r';
  const int rows = DrawnRows();
  if (rows > 1) out_ += "\x1b[" + std::to_string(rows - 1) + "A";
  out_ += "\x1b[J";
  drawn_.clear();
}

void TConsoleView::Permanent(const TDisplayLine& line, int indent) {
  EraseLive();
  if (!Live()) {
    out_ += RenderLine(line, false) + "\n";
    return;
  }
  // Wrapped here, at blanks, rather than cut by the terminal in mid-word.
  const int width = std::max(1, terminal_.Width());
  for (const TDisplayLine& row : WrapLine(line, width, width >= kWordWrapColumns, indent))
    out_ += RenderLine(row, terminal_.TakesHyperlinks()) + "\n";
}

void TConsoleView::Permanent(const std::string& text) {
  Permanent(TDisplayLine{TDisplaySpan{text, ""}});
}

void TConsoleView::DrawHeader() {
  const bool demo = form_.DemoLabel->Showing() && !form_.DemoLabel->Caption().empty();
  const std::string header = (form_.Title->Showing() ? form_.Title->Caption() : "") + '\n' +
                             (demo ? form_.DemoLabel->Caption() : "");
  if (header == header_) return;
  header_ = header;
  if (form_.Title->Showing()) {
    const std::string title = ToDisplay(form_.Title->Caption());
    Permanent(title);
    const int limit = Live() ? std::max(1, std::min(72, terminal_.Width())) : 72;
    Permanent(
        std::string(static_cast<std::size_t>(std::clamp(DisplayWidth(title), 1, limit)), '='));
  }
  if (demo) Permanent(ToDisplay(form_.DemoLabel->Caption()));
}

void TConsoleView::DrawProgress() {
  TRichEditWithLinks& pane = *form_.ProgressLabel1;
  if (!pane.Showing()) {
    // When the pane returns, what it shows is written afresh.
    shownProgressGen_ = -1;
    return;
  }
  if (progressGen_ == shownProgressGen_) return;
  shownProgressGen_ = progressGen_;
  PrintPaneOnce(pane, static_cast<int>(pane.Lines().size()));
}

// Each message the pane shows goes into the transcript once, whole. After a question the pane
// gets back the message it held before the question, which the transcript already has: it is
// not written a second time.
void TConsoleView::PrintPaneOnce(TRichEditWithLinks& pane, int count) {
  std::vector<TDisplayLine> lines;
  for (int i = 0; i < count; ++i) {
    TDisplayLine line = PaneLine(pane, i);
    if (!IsBlank(line)) lines.push_back(std::move(line));
  }
  const bool restored = askedSincePane_ && lines == paneBeforeLast_;
  askedSincePane_ = false;
  if (restored) return;
  for (const auto& line : lines) Permanent(line);
  paneBeforeLast_ = std::move(lastPane_);
  lastPane_ = std::move(lines);
}

void TConsoleView::DrawHelp() {
  TRichEditWithLinks& pane = *form_.HelpLabel;
  if (!pane.Showing()) {
    copyPercent_ = -1;
    shownHelpGen_ = -1;
    return;
  }
  if (helpGen_ == shownHelpGen_) return;
  shownHelpGen_ = helpGen_;
  const int percent = CopyPercent(pane.Lines());
  if (percent >= 0 && Live()) {
    copyPercent_ = percent;
    return;
  }
  copyPercent_ = -1;
  const int count = static_cast<int>(pane.Lines().size());
  for (int i = 0; i < count; ++i) {
    TDisplayLine line = PaneLine(pane, i);
    if (IsBlank(line)) continue;
    line.insert(line.begin(), TDisplaySpan{std::string(kHelpIndent, ' '), ""});
    Permanent(line, kHelpIndent);
  }
}

void TConsoleView::DrawLabels() {
  // Labels of screens this view does not know are shown as lines when their text changes.
  for (const auto& child : form_.Children()) {
    TControl* c = child.get();
    if (c->Kind() != TControlKind::Label || c == form_.Title || c == form_.DemoLabel ||
        c == form_.StartLabel || c == form_.FtpLabel)
      continue;
    const std::string text = c->Showing() ? c->Caption() : "";
    std::string& shown = labels_[c->Name()];
    if (text == shown) continue;
    shown = text;
    if (text.empty()) continue;
    Permanent(ToDisplay(text));
  }
}

void TConsoleView::DrawMemo() {
  TRichEditWithLinks& pane = *form_.Memo;
  if (!pane.Showing()) {
    shownMemoGen_ = -1;
    return;
  }
  if (memoGen_ == shownMemoGen_) return;
  shownMemoGen_ = memoGen_;
  for (int i = 0; i < static_cast<int>(pane.Lines().size()); ++i) Permanent(PaneLine(pane, i));
  // The outcome text comes just after the Close button: the prompt already printed above it is
  // printed again below it, where the reader looks for it.
  if (!Live()) {
    promptKey_.clear();
    promptShown_ = false;
  }
}

void TConsoleView::DrawPrompt() {
  prompt_ = prompts_.Current();
  const std::string key = prompt_ ? prompt_->Key : "";
  // An answered prompt stays on screen until the run takes the answer; asking it again then
  // would invite a second answer to the same question.
  if (prompt_ && key == answeredKey_) return;
  answeredKey_.clear();
  if (key == promptKey_ && promptShown_ == prompt_.has_value()) return;
  promptKey_ = key;
  promptShown_ = prompt_.has_value();
  terminal_.SetEcho(!(prompt_ && prompt_->Secret));
  if (!prompt_) return;
  askedSincePane_ = true;
  for (const auto& line : prompt_->Intro) Permanent(PlainLine(line), HangingIndent(line));
  if (!Live()) Permanent(ToDisplay(prompt_->Label));
}

std::vector<std::string> TConsoleView::LiveLines() const {
  std::vector<std::string> lines;
  if (!Live() || finished_) return lines;
  const int columns = Columns();
  if (copyPercent_ >= 0) {
    const std::string bar =
        "Copy " + Bar(copyPercent_, kBarWidth) + " " + std::to_string(copyPercent_) + "% complete";
    lines.push_back(FitWidth(bar, columns));
  }
  if (form_.InstProgressBarPanel->Showing() && form_.InstProgressBar->Showing()) {
    const TProgressBar& bar = *form_.InstProgressBar;
    const int range = std::max(1, bar.Max - bar.Min);
    const int percent = (bar.Position() - bar.Min) * 100 / range;
    lines.push_back(
        FitWidth(Bar(percent, kBarWidth) + " " + std::to_string(percent) + "%", columns));
  }
  if (prompt_) {
    // The prompt is read whole: it wraps, and what is typed follows it.
    const std::string typed = prompt_->Secret ? "" : ToDisplay(typed_);
    const TDisplayLine whole{TDisplaySpan{ToDisplay(prompt_->Label) + typed, ""}};
    for (const TDisplayLine& row : WrapLine(whole, columns, false))
      lines.push_back(RenderLine(row, false));
  }
  return lines;
}

// The force flag is for a resize, where the lines may be equal although the terminal has moved or
// wrapped what was drawn.
void TConsoleView::UpdateLive(bool force) {
  const std::vector<std::string> lines = LiveLines();
  if (!force && lines == drawn_) return;
  EraseLive();
  for (std::size_t i = 0; i < lines.size(); ++i) out_ += (i > 0 ? "\n" : "") + lines[i];
  drawn_ = lines;
}

void TConsoleView::SetTyped(const std::string& typed) {
  typed_ = typed;
  UpdateLive(false);
  Emit();
}

void TConsoleView::Answered(const std::string& shownAnswer) {
  if (Live() && prompt_) Permanent(ToDisplay(prompt_->Label) + ToDisplay(shownAnswer));
  typed_.clear();
  // The same prompt, asked again once the run has acted on this answer, is shown again.
  answeredKey_ = promptKey_;
  promptKey_.clear();
  promptShown_ = false;
  dirty_ = true;
  UpdateLive(false);
  Emit();
}

void TConsoleView::AskAgain() {
  answeredKey_.clear();
  dirty_ = true;
}

void TConsoleView::Note(const std::string& text) {
  Permanent(ToDisplay(text));
  UpdateLive(false);
  Emit();
}

void TConsoleView::Resized() {
  // Erased as the terminal now wraps them, then drawn again at the new width.
  terminal_.UpdateSize();
  EraseLive();
  UpdateLive(true);
  Emit();
}

void TConsoleView::Finish() {
  if (finished_) return;
  Flush();
  EraseLive();
  finished_ = true;
  Emit();
}
