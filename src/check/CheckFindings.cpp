/*
 * Turns what a package check finds into worded messages. MakeFinding looks up the rule for a kind,
 * takes its severity and fills the details into its text; FormatFinding later makes the output
 * line from that. Control bytes in the details stay raw in the finding and are escaped only when
 * it is formatted.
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
    // Near the end of the text compare sees fewer than three characters and simply does not match.
    // With the details "a/b" and "97", the text "{1} is {2} bytes" becomes "a/b is 97 bytes".
    if (text.compare(i, 3, "{1}") == 0 || text.compare(i, 3, "{2}") == 0) {
      filled += text[i + 1] == '1' ? first : second;
      // Skips two of the placeholder's three characters; the loop's own step takes the third.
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
    // Where char is signed, a byte from 0x80 up would be negative and fail the test below; the
    // cast lets the bytes of UTF-8 names through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
      continue;
    }
    char escape[8];
    // A tab, byte 9, becomes the four characters \x09, which fit the buffer with their terminating
    // zero.
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    shown += escape;
  }
  return shown;
}
}  // namespace

const std::vector<TFindingRule>& FindingRules() {
  // Built on the first call and kept until exit, so the references RuleOf hands out stay valid.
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
  };
  return rules;
}

const TFindingRule& RuleOf(TFindingKind kind) {
  for (const TFindingRule& rule : FindingRules())
    if (rule.Kind == kind) return rule;
  // Reached only if a kind is added to the enum without a row in the table.
  throw std::logic_error("a finding kind without a rule");
}

TFinding MakeFinding(const std::string& file, int line, TFindingKind kind, const std::string& first,
                     const std::string& second) {
  const TFindingRule& rule = RuleOf(kind);
  return {file, line, rule.Severity, Fill(rule.Text, first, second)};
}

std::string FormatFinding(const TFinding& finding) {
  const char* severity = finding.Severity == TSeverity::Error ? "error" : "warning";
  return finding.File + ":" + std::to_string(finding.Line) + ": " + severity + ": " +
         Printable(finding.Text);
}
