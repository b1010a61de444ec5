/*
 * Applies the configuration lines that set up the window and the run rather than act as steps of
 * the script. ApplyDirective finds the first table row whose keyword begins the line, cuts out the
 * argument and hands it to the row's function, which changes the main form, ScriptRun, ReceiverRun
 * or DisplayRun at once. The result tells the caller whether the line is used up, still counts as
 * a statement, or matched no directive. The main form must exist before a directive that touches
 * it is applied.
 */
#include "script/ScriptDirectives.h"

#include <array>
#include <functional>

#include "receiver/ReceiverRunState.h"
#include "script/ScriptRunState.h"
#include "script/ScriptText.h"
#include "ui/ArrangeWindow.h"
#include "ui/DisplayRunState.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"
#include "util/TextRoutines.h"

namespace {
using TArgument = const std::string&;

// A null control is skipped, so the other controls of the same directive still get their colour.
void SetColour(TControl* control, TColor colour) {
  if (control != nullptr) control->SetColor(colour);
}
void SetTextColour(TControl* control, TColor colour) {
  if (control != nullptr) control->SetFontColor(colour);
}
void SetPoints(TControl* control, int points) {
  if (control != nullptr) control->SetFontSize(points);
}

// A whole number of at most maxLength characters in the range given; anything else (a sign
// alone, a sign after a digit, a size no window can use) counts as a failed check.
bool ReadSize(TArgument text, int maxLength, long lowest, long& value) {
  // The length is checked before the conversion. With maxLength 2 and lowest 1, "14" passes, "100"
  // is too long and "0" is too low. The value may have been written even when the result is false,
  // so use it only after true.
  return IsIntegerText(text, maxLength) && ParseWholeNumber(text, value) && value >= lowest;
}

// A colour directive: the colour goes to the controls at once; the line is never a statement.
TDirectiveResult Colour(TArgument argument, const std::function<void(TColor)>& apply) {
  // The callback runs before this returns and is not kept.
  apply(ParseRgb(argument));
  return TDirectiveResult::Applied;
}

// A font size directive: a bad value changes nothing and leaves the line as a statement line,
// which then fails the syntax check.
TDirectiveResult FontSize(TArgument argument, const std::function<void(int)>& apply) {
  long points = 0;
  // Two digits at most give sizes from 1 to 99. The blank in "TitleFontSize: 14" is trimmed off
  // first, so it does not count towards the length.
  if (!ReadSize(Trim(argument), 2, 1, points)) return TDirectiveResult::Statement;
  apply(static_cast<int>(points));
  return TDirectiveResult::Applied;
}

// Accepts 1 to 9999 and keeps the window's position and height. The controls are arranged after
// the resize, so that they are laid out for the new width.
TDirectiveResult Width(TArgument argument) {
  long width = 0;
  if (!ReadSize(Trim(argument), 4, 1, width)) return TDirectiveResult::Statement;
  TMainForm& f = *MainForm;
  f.SetBounds(f.Left(), f.Top(), static_cast<int>(width), f.Height());
  ArrangeWindow(f);
  return TDirectiveResult::Applied;
}

// The caption is set before the window is arranged, so the layout works with the new title.
TDirectiveResult Title(TArgument rest) {
  const std::string title = Trim(rest);
  MainForm->Title->SetCaption(title);
  ArrangeWindow(*MainForm);
  AddLogLine("Title set to \"" + title + "\"");
  return TDirectiveResult::Applied;
}

// Only checks the number; the line stays a statement whether it is good or bad. The error flag is
// raised here but never cleared, so one bad line stays marked through later calls that share the
// flag.
TDirectiveResult MsgTime(TArgument rest, TArgument line, bool& error) {
  if (!IsPlainNumber(Trim(rest))) {
    error = true;
    ShowProgressMsg("Message time error in following configuration file line: " + line, true, 5);
  }
  return TDirectiveResult::Statement;
}

// Leaves the label's caption alone, so when a script asks for both modes the label reads "TEST
// MODE" in either order.
TDirectiveResult DemoMode() {
  ReceiverRun.CommsMode = CommsMode::Demonstration;
  MainForm->DemoLabel->Show();
  return TDirectiveResult::Applied;
}

// Leaves CommsMode unchanged; test mode is a flag of its own beside it.
TDirectiveResult TestMode() {
  ReceiverRun.TestMode = true;
  MainForm->DemoLabel->SetCaption("TEST MODE");
  MainForm->DemoLabel->Show();
  return TDirectiveResult::Applied;
}

TDirectiveResult DisplayProgressOff() {
  // Once a statement has been counted, the line changes nothing here.
  if (ScriptRun.StatementCount == 0) DisplayRun.DisplayProgress = false;
  return TDirectiveResult::Statement;
}

// As a count, npos reaches past the end of any line, so the whole remainder is taken.
constexpr std::size_t kRest = std::string::npos;

struct TDirective {
  const char* keyword;
  // Gets the twelve (or so) characters after the keyword, or all after it (kRest); the whole
  // line comes beside it.
  std::size_t count;
  // Rows with a count of 0 get an empty argument. Only the MsgTime row uses the line and the error
  // flag.
  std::function<TDirectiveResult(TArgument argument, TArgument line, bool& error)> apply;
};

// Looks the form up at each use, so the table, which is built once and kept, holds no reference to
// a particular form.
TMainForm& F() {
  return *MainForm;
}

// The array size must equal the number of rows: a spare element would have a null keyword, from
// which ApplyDirective would build a string. No keyword here begins another; if one ever does, the
// longer must come first, since the first match wins.
const std::array<TDirective, 21>& Directives() {
  static const std::array<TDirective, 21> table = {{
      {"Background=RGB(", 12,
       [](TArgument a, TArgument, bool&) {
         // Also paints the title, progress, help and memo areas, so it overwrites what an earlier
         // TitleBgd, ProgressBgd, HelpBgd or MessageBgd line set there.
         return Colour(a, [](TColor c) {
           F().SetColor(c);
           SetColour(F().Title, c);
           SetTextColour(F().DemoLabel, c);
           SetColour(F().ProgressLabel1, c);
           SetColour(F().HelpLabel, c);
           SetColour(F().Memo, c);
           SetColour(F().memoPanel, c);
         });
       }},
      {"TitleText=RGB(", 12,
       [](TArgument a, TArgument, bool&) {
         // Twelve characters are just enough for the longest plain triple with its bracket,
         // "255,255,255)".
         return Colour(a, [](TColor c) {
           SetTextColour(F().Title, c);
           SetTextColour(F().DemoLabel, c);
         });
       }},
      {"TitleFontSize:", 12,
       [](TArgument a, TArgument, bool&) {
         return FontSize(a, [](int p) { SetPoints(F().Title, p); });
       }},
      {"TitleBgd=RGB(", 12,
       [](TArgument a, TArgument, bool&) {
         return Colour(a, [](TColor c) {
           SetColour(F().Title, c);
           SetColour(F().DemoLabel, c);
         });
       }},
      {"ProgressText=RGB(", 12,
       [](TArgument a, TArgument, bool&) {
         return Colour(a, [](TColor c) {
           SetTextColour(F().ProgressLabel1, c);
           SetTextColour(F().HelpLabel, c);
         });
       }},
      {"ProgressBgd=RGB(", 12,
       [](TArgument a, TArgument, bool&) {
         return Colour(a, [](TColor c) {
           SetColour(F().ProgressLabel1, c);
           // The help label follows the progress colours until a later HelpBgd line gives it its
           // own.
           SetColour(F().HelpLabel, c);
         });
       }},
      {"ProgressFontSize:", 12,
       [](TArgument a, TArgument, bool&) {
         return FontSize(a, [](int p) { SetPoints(F().ProgressLabel1, p); });
       }},
      {"HelpFontSize:", 12,
       [](TArgument a, TArgument, bool&) {
         return FontSize(a, [](int p) {
           SetPoints(F().HelpLabel, p);
           SetPoints(F().Memo, p);
         });
       }},
      {"Width:", 100, [](TArgument a, TArgument, bool&) { return Width(a); }},
      {"HelpText=RGB(", 12,
       [](TArgument a, TArgument, bool&) {
         return Colour(a, [](TColor c) {
           SetTextColour(F().HelpLabel, c);
           SetTextColour(F().Memo, c);
         });
       }},
      {"HelpBgd=RGB(", 12,
       [](TArgument a, TArgument, bool&) {
         return Colour(a, [](TColor c) {
           SetColour(F().HelpLabel, c);
           // The memo shares the help colour, so a MessageBgd line has to come after HelpBgd to
           // keep its own.
           SetColour(F().Memo, c);
         });
       }},
      {"MessageText=RGB(", 12,
       [](TArgument a, TArgument, bool&) {
         return Colour(a, [](TColor c) { SetTextColour(F().Memo, c); });
       }},
      {"MessageBgd=RGB(", 12,
       [](TArgument a, TArgument, bool&) {
         return Colour(a, [](TColor c) { SetColour(F().Memo, c); });
       }},
      {"MessageFontSize:", 12,
       [](TArgument a, TArgument, bool&) {
         return FontSize(a, [](int p) { SetPoints(F().Memo, p); });
       }},
      {"SaveLog to:", kRest,
       [](TArgument a, TArgument, bool&) {
         ScriptRun.LogFolder = a;
         return TDirectiveResult::Applied;
       }},
      {"Title:", kRest, [](TArgument a, TArgument, bool&) { return Title(a); }},
      {"MsgTime:", kRest, [](TArgument a, TArgument line, bool& e) { return MsgTime(a, line, e); }},
      {"UseDemoMode", 0, [](TArgument, TArgument, bool&) { return DemoMode(); }},
      {"UseTestMode", 0, [](TArgument, TArgument, bool&) { return TestMode(); }},
      {"AllowExtraCfg", 0,
       [](TArgument, TArgument, bool&) {
         ScriptRun.AllowExtraCfg = true;
         return TDirectiveResult::Applied;
       }},
      {"ExtraCfgHelp:", 255,
       [](TArgument a, TArgument, bool&) {
         MainForm->CfgFileHelp->SetCaption(Trim(a));
         return TDirectiveResult::Applied;
       }},
  }};
  return table;
}
}  // namespace

// Keywords match as prefixes, so text after one without an argument, such as UseTestMode, is
// ignored.
TDirectiveResult ApplyDirective(const std::string& line, bool& error) {
  // Kept as a statement whenever it appears; it only switches the display off before the
  // first statement.
  if (StartsWith(line, "DisplayProgress:Off")) return DisplayProgressOff();
  for (const TDirective& directive : Directives()) {
    const std::string keyword = directive.keyword;
    if (!StartsWith(line, keyword)) continue;
    // Positions count from 1: "Width:640" has a keyword of 6 characters, so the copy starts at
    // character 7 and yields "640".
    const std::string argument = CopyChars(line, keyword.size() + 1, directive.count);
    return directive.apply(argument, line, error);
  }
  return TDirectiveResult::None;
}
