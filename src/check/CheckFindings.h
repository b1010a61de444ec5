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
  EndConditionSpelling,   // a statement table error about "EndConditional:", with the spelling
  MalformedColour,        // a colour directive that the run turns black
  InvisibleText,          // a pane whose text colour is its background colour
  DestinationStaysLocal,  // a CopyFile: destination the copy routing takes as a local path
  SourceStaysLocal,       // a CopyFile: source the same, where the package holds no such file
  MarkerCase,             // ":NoOverwrite" in another letter case
  MarkerWithoutBlank,     // ":NoOverwrite" right after the destination
  WildcardOverFifty,      // a wildcard the package's own files match more than 50 times
  DestinationCut,         // a destination over 100 characters
  TestModeMissed,         // in test mode, a receiver path into "ProgramFiles" not redirected
  MissingTextFile,        // a SuccessTxtFile: or ErrorTxtFile: the package lacks
  SplashNotPicture,       // a Splash.jpg the run cannot show
  LogFolderMissing,       // a "SaveLog to:" folder that does not exist
  LogFolderDrive,         // a "SaveLog to:" folder with a drive letter
  LogFolderOutside,       // a "SaveLog to:" folder outside the package
  ElseInLine,             // a statement line the statement table leaves out
  Unreachable,            // a statement after a ShowErrorMessage: at the same level
  AfterFirmware,          // a statement that needs the receiver after a LoadFw:
  NotFirmware,            // the file of "LoadFw:" does not begin as a firmware file does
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
  int Line = 0;      // 0: the finding is about the whole file
  TSeverity Severity = TSeverity::Error;
  std::string Text;
  int Column = 0;  // 0: not known
  TFindingKind Kind = TFindingKind::RunMessage;
};

TFinding MakeFinding(const std::string& file, int line, TFindingKind kind,
                     const std::string& first = {}, const std::string& second = {});
// The same at a column of the line (counting from 1).
TFinding MakeFindingAt(const std::string& file, int line, int column, TFindingKind kind,
                       const std::string& first = {}, const std::string& second = {});
// "FILE:LINE: error: TEXT" or "FILE:LINE:COLUMN: warning: TEXT", the form compilers use;
// "FILE: warning: TEXT" for a finding about a whole file.
std::string FormatFinding(const TFinding& finding);
// The same without the column, as a run shows a finding.
std::string FormatFindingByLine(const TFinding& finding);
// Whether the run shows the finding's text itself.
bool IsRunMessage(const TFinding& finding);
