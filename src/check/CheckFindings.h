#pragma once
#include <string>
#include <vector>

// What a package check can find in a script. Each kind has one severity and one text; the
// package author's reference lists the same table.
enum class TFindingKind {
  RunMessage,              // an error the reader or the statement table shows in a run
  LongStatementLine,       // a statement or directive line over the length limit
  LongCommentLine,         // a comment line over the length limit
  UntrimmedAfterLong,      // an indented line taken untrimmed after an overlong one
  ControlByteInScript,     // a byte that plain text does not hold
  MissingFile,             // a local file a statement needs is not in the package
  MissingGuardedFile,      // the same, where a FileConditional: on that file guards the statement
  NoWildcardMatch,         // a local wildcard source that matches no file
  InvalidFirmwareFile,     // the file of "LoadFw:" is missing or not named *.tfd
  MissingDownloadProgram,  // "LoadFw:" without the firmware download program
  CaseOnlyMatch,           // a local name found only by ignoring letter case
  LongReceiverPath,        // a receiver path over the length the receiver takes
  ControlByteInReceiverName,
  HighByteInReceiverName,
};

enum class TSeverity { Error, Warning };

struct TFindingRule {
  TFindingKind Kind;
  TSeverity Severity;
  // The finding's text; {1} and {2} stand for its details.
  const char* Text;
};

// The whole table, in the order of TFindingKind.
const std::vector<TFindingRule>& FindingRules();
const TFindingRule& RuleOf(TFindingKind kind);

struct TFinding {
  std::string File;  // as the user can open it from the current folder
  int Line = 0;
  TSeverity Severity = TSeverity::Error;
  std::string Text;
};

TFinding MakeFinding(const std::string& file, int line, TFindingKind kind,
                     const std::string& first = {}, const std::string& second = {});
// "FILE:LINE: error: TEXT" or "FILE:LINE: warning: TEXT", the form compilers use.
std::string FormatFinding(const TFinding& finding);
