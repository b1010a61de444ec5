/*
 * Turns what a check found into findings and findings into lines of output. FindingRules holds one
 * severity and one text for each kind; MakeFinding and MakeFindingAt look the rule up through
 * RuleOf and put the details into its text with Fill. The finding then carries the finished text,
 * and FormatFinding adds the place and severity and makes control bytes visible. Callers choose a
 * kind and never a severity, so wording and weight are changed in the table alone.
 */
#include "check/CheckFindings.h"

#include <cstdio>
#include <stdexcept>

namespace {
using K = TFindingKind;
constexpr TSeverity kError = TSeverity::Error;
constexpr TSeverity kWarning = TSeverity::Warning;

// One pass over the rule's text, so that a detail that holds "{1}" or "{2}" stays as it is.
std::string Fill(const std::string& text, const std::string& first, const std::string& second) {
  std::string filled;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Near the end of the text compare takes the shorter rest, which cannot equal a mark of three
    // characters, so no length test is needed. Anything else in braces, such as "{3}", is copied
    // as it stands.
    if (text.compare(i, 3, "{1}") == 0 || text.compare(i, 3, "{2}") == 0) {
      filled += text[i + 1] == '1' ? first : second;
      // Two here and one from the loop step over the whole mark. For "{1} is {2} long" with "a"
      // and "97", i goes from 0 to 3, the text between is copied, and the result is "a is 97
      // long".
      i += 2;
    } else {
      filled += text[i];
    }
  }
  return filled;
}

// A control byte in a quoted line would act on the terminal instead of being seen.
std::string Printable(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    // Where char is signed, a byte from 0x80 up would be negative and fail the test below; as an
    // unsigned value it passes, so UTF-8 letters are shown unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
      continue;
    }
    // An escape takes four characters and the closing NUL: byte 0x1B becomes \x1B. A line feed
    // becomes \x0A, which keeps the finding's text on one line.
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    shown += escape;
  }
  return shown;
}
}  // namespace

// Built on the first call and kept until the process ends, so references into it stay valid. Rows
// are found by kind and their order carries no meaning. {1} and {2} stand for the first and second
// detail of MakeFinding, so a changed text must keep to the details its callers pass.
const std::vector<TFindingRule>& FindingRules() {
  static const std::vector<TFindingRule> rules = {
      {K::RunMessage, kError, "{1}"},
      {K::LongStatementLine, kError, "line of {1} characters is longer than 200; the run drops it"},
      {K::LongCommentLine, kWarning,
       "comment line of {1} characters is longer than 200; the run drops it"},
      {K::UntrimmedAfterLong, kError,
       "line after an overlong line is taken with its leading blanks; remove them"},
      {K::ControlByteInScript, kError, "control byte {1} in the script; a script is plain text"},
      {K::MissingFile, kError, "file \"{1}\" is not in the package"},
      {K::MissingGuardedFile, kWarning,
       "file \"{1}\" is not in the package; a FileConditional: on it guards this line"},
      {K::NoWildcardMatch, kError, "no file of the package matches \"{1}\""},
      {K::InvalidFirmwareFile, kError,
       "firmware file \"{1}\" is not in the package or does not end in \".tfd\""},
      {K::MissingDownloadProgram, kError,
       "firmware download program \"TFDN_USB.exe\" is not in the package"},
      {K::CaseOnlyMatch, kWarning,
       "\"{1}\" is found only by ignoring letter case (the package holds \"{2}\")"},
      {K::LongReceiverPath, kError,
       "receiver path \"{1}\" is {2} bytes long; the receiver takes at most 94"},
      {K::ControlByteInReceiverName, kError, "receiver path \"{1}\" holds the control byte {2}"},
      {K::HighByteInReceiverName, kWarning,
       "receiver path \"{1}\" holds the byte {2}; the receiver may show it otherwise"},
      {K::EndConditionSpelling, kError, "{1}; the statement is spelt \"EndCondition:\""},
      {K::MalformedColour, kWarning,
       "\"{1}\" colour \"{2}\" is not three numbers of 0 to 255 without blanks, each ended by "
       "\",\" or \")\"; the run makes it black"},
      {K::InvisibleText, kWarning,
       "the {1} gets the colour {2} for its text and its background; its text cannot be seen"},
      {K::DestinationStaysLocal, kWarning,
       "CopyFile: destination \"{1}\" is taken as a path on the PC; only a destination beginning "
       "with \\ or #:\\ goes to the receiver"},
      {K::SourceStaysLocal, kWarning,
       "CopyFile: source \"{1}\" is taken as a path on the PC, and the package holds no such "
       "file; only a source beginning with #:\\ is read from the receiver"},
      {K::MarkerCase, kWarning,
       "\"{1}\" is not the marker \":NoOverwrite\" (letter case differs); the run overwrites "
       "the file and takes \"{1}\" as part of the destination"},
      {K::MarkerWithoutBlank, kWarning,
       "\":NoOverwrite\" has no blank before it; the run drops the \"{1}\" in front of it too "
       "and copies to \"{2}\""},
      {K::WildcardOverFifty, kWarning,
       "\"{1}\" matches more than 50 files of the package; the run copies only the first 50"},
      {K::DestinationCut, kWarning,
       "the destination is longer than 100 characters; the run cuts it to \"{1}\""},
      {K::TestModeMissed, kWarning,
       "in test mode, receiver path \"{1}\" still goes to \"ProgramFiles\"; test mode redirects "
       "only \"#:\\ProgramFiles\" written so, after the UseTestMode line"},
      {K::MissingTextFile, kWarning,
       "text file \"{1}\" is not in the package; the run shows no text at the end"},
      {K::SplashNotPicture, kWarning,
       "\"Splash.jpg\" is not a picture the run can show ({1}); the run starts without it"},
      {K::LogFolderMissing, kWarning,
       "\"SaveLog to:\" folder \"{1}\" does not exist; no log would be written"},
      {K::LogFolderDrive, kWarning,
       "\"SaveLog to:\" folder \"{1}\" names a drive letter, which Linux has not; no log would "
       "be written"},
      {K::LogFolderOutside, kWarning,
       "\"SaveLog to:\" folder \"{1}\" lies outside the package; the log would be written "
       "into a folder of the user's own"},
      {K::ElseInLine, kWarning,
       "the run leaves this line out: the statement table takes the \"Else\" in it for an "
       "Else: line"},
      {K::Unreachable, kWarning,
       "this line is never reached: the ShowErrorMessage: on line {1} ends the run"},
      {K::AfterFirmware, kWarning,
       "over USB this line fails: the LoadFw: on line {1} hands the receiver to the firmware "
       "loader, and the run does not get it back"},
      {K::NotFirmware, kError,
       "firmware file \"{1}\" does not begin with the bytes 00 08 that every firmware file "
       "begins with; the run refuses it"},
  };
  return rules;
}

const TFindingRule& RuleOf(TFindingKind kind) {
  for (const TFindingRule& rule : FindingRules())
    if (rule.Kind == kind) return rule;
  // Reached when a kind was added to TFindingKind without a row in the table; the throw shows it
  // the first time such a finding is made.
  throw std::logic_error("a finding kind without a rule");
}

TFinding MakeFinding(const std::string& file, int line, TFindingKind kind, const std::string& first,
                     const std::string& second) {
  // Column 0 stands for no known column, and FormatFinding then leaves it out.
  return MakeFindingAt(file, line, 0, kind, first, second);
}

TFinding MakeFindingAt(const std::string& file, int line, int column, TFindingKind kind,
                       const std::string& first, const std::string& second) {
  const TFindingRule& rule = RuleOf(kind);
  // The text is stored with its bytes as they came; they are escaped only when the finding is
  // formatted, so code that reads Text sees the raw detail.
  return {file, line, rule.Severity, Fill(rule.Text, first, second), column, kind};
}

std::string FormatFinding(const TFinding& finding) {
  const char* severity = finding.Severity == TSeverity::Error ? "error" : "warning";
  std::string place = finding.File;
  if (finding.Line > 0) place += ":" + std::to_string(finding.Line);
  if (finding.Line > 0 && finding.Column > 0) place += ":" + std::to_string(finding.Column);
  return place + ": " + severity + ": " + Printable(finding.Text);
}

std::string FormatFindingByLine(const TFinding& finding) {
  // Works on a copy, so the caller's finding keeps its column; a.cfg:12:5 is shown as a.cfg:12.
  TFinding byLine = finding;
  byLine.Column = 0;
  return FormatFinding(byLine);
}

// These are the two kinds whose rule text opens with the bare first detail, so the message passed
// in leads the finding; EndConditionSpelling adds the right spelling after it. A new kind that
// passes a message on in this way belongs here too.
bool IsRunMessage(const TFinding& finding) {
  return finding.Kind == TFindingKind::RunMessage ||
         finding.Kind == TFindingKind::EndConditionSpelling;
}
