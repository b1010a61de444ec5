#pragma once
#include <string>
#include <vector>

class TRichEdit;

// A stretch of a line as the terminal shows it: UTF-8 text without control characters, and
// the address it links to, if any.
struct TDisplaySpan {
  std::string Text;
  std::string Link;
  bool operator==(const TDisplaySpan&) const = default;
};
using TDisplayLine = std::vector<TDisplaySpan>;

// The core's 8-bit text as UTF-8 (Windows-1252 where it is not valid UTF-8), with control
// characters (C0, DEL and C1) taken out, so that no text of a package can send the terminal
// a command. A tab becomes a blank.
std::string ToDisplay(const std::string& eightBit);
// Columns that UTF-8 text takes on a terminal: wide East Asian characters count two,
// combining marks none.
int DisplayWidth(const std::string& utf8);
// The longest start of the text that fits the columns.
std::string FitWidth(const std::string& utf8, int columns);
// The longest end of the text that fits the columns.
std::string FitWidthFromEnd(const std::string& utf8, int columns);

// One line of a rich-text pane, split where its link formats begin and end.
TDisplayLine PaneLine(const TRichEdit& pane, int line);
TDisplayLine PlainLine(const std::string& eightBit);
// Wrapping: at a blank, which the break takes the place of, on terminals of this width or more;
// on narrower ones every row is filled, words or not.
constexpr int kWordWrapColumns = 40;
// The line as rows of at most `columns` columns (at least one character each), so that no word
// of it is cut off. Rows after the first start with `indent` blanks. A row breaks at its last
// blank where it has one and `atBlanks` is set, else after its last character that fits. Joining
// the rows of a line wrapped at blanks with one blank each (indents aside) gives the line back.
std::vector<TDisplayLine> WrapLine(const TDisplayLine& line, int columns, bool atBlanks,
                                   int indent = 0);
// The line for the terminal: links as OSC 8 hyperlinks when asked (the address only when it
// is plain printable ASCII), cut to the columns when columns > 0.
std::string RenderLine(const TDisplayLine& line, bool hyperlinks, int columns = 0);
