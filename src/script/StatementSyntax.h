#pragma once
#include <string>
#include <string_view>
#include <vector>

// The statement syntax table: one row a statement keyword, giving how the reader, the statement
// table, the run and the package check take a line that begins with it. A new statement is its
// action and its row here; the check follows from the row's argument kind.

// What the statement table makes of a line that begins with the row's marker.
enum class TBlockRole {
  None,
  Opens,   // a conditional: it, its help text and its jump take three entries
  Help,    // the help text of the conditional it stands in
  Else,    // the other branch of the conditional
  Closes,  // the end of the conditional
  Jump,    // the table's own jump entry, never written in a script
};

// What the argument is, for the package check; each kind has its check there.
enum class TArgumentKind {
  None,
  Copy,            // "source to destination"
  ReceiverFile,    // a path that may be on the receiver
  ReceiverFolder,  // a folder that may be on the receiver
  Question,        // a question to the user
  Condition,       // a path whose presence is tested
  Firmware,        // a firmware file for the receiver's loader
  TextFile,        // a local text file shown at the end
  Reset,           // none, but the receiver is needed
  RunEnds,         // a message, after which the run stops
};

// How the argument is taken from the line.
enum class TArgumentForm {
  None,        // no argument; the entry stays as it is for the rows after
  Rest,        // the rest of the line, trimmed; the run takes the keyword off the entry
  Cut,         // up to Limit characters after the keyword, as written
  TrimmedCut,  // the same, trimmed
};

// One entry of the table as the run carries it out. Statement is the entry's text; a row of
// the form Rest leaves it without its keyword for the rows after it. Help is the entry after it
// (a conditional's help text); Next is the entry that runs next; Stop ends the run after this
// entry.
struct TStatementStep {
  std::string& Statement;
  const std::string& Help;
  int& Next;
  bool& Stop;
};
using TStatementAction = void (*)(TStatementStep& step, const std::string& argument);

struct TStatementRow {
  std::string_view Keyword;
  TArgumentForm Form = TArgumentForm::None;
  std::size_t Limit = 0;  // of a cut argument
  // Null for a line that the statement table turns into entries of its own.
  TStatementAction Perform = nullptr;
  TArgumentKind Argument = TArgumentKind::None;
  TBlockRole Block = TBlockRole::None;
  // The text that makes the statement table look at a line for a block of its own; empty for
  // an ordinary statement.
  std::string_view Marker{};
};

// The rows in the order the run tries them on each entry.
const std::vector<TStatementRow>& StatementRows();
// The row whose keyword begins the text, or null.
const TStatementRow* StatementRowOf(const std::string& text);
// The row whose block marker begins the text, or null.
const TStatementRow* BlockRowOf(const std::string& text);
// True when the text holds a block marker without beginning with one: the statement table
// leaves such a line out.
bool LeftOutOfTable(const std::string& text);
// The argument of a text that begins with the row's keyword, as the row takes it.
std::string StatementArgument(const TStatementRow& row, const std::string& text);

// True when the line begins with exactly one statement keyword, no other keyword occurs in it,
// and a line that mentions "CopyFile" also holds " to ".
bool IsValidStatementLine(const std::string& line);
