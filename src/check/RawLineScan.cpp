#include "check/RawLineScan.h"

#include <cstdio>

#include "script/ScriptLineReader.h"
#include "util/TextRoutines.h"

namespace {
constexpr std::size_t kLongestLine = 200;

class TRawScan {
 public:
  explicit TRawScan(const std::string& shownName) : name_(shownName) {}

  void Line(int number, const std::string& raw) {
    if (!controlReported_) ReportControlByte(number, raw);
    const std::string trimmed = Trim(raw);
    if (trimmed.size() > kLongestLine) {
      const bool comment = StartsWith(trimmed, "##");
      Add(number, comment ? TFindingKind::LongCommentLine : TFindingKind::LongStatementLine,
          std::to_string(trimmed.size()));
      afterLong_ = true;
      return;
    }
    // The reader puts the first line of normal length in the overlong line's place as read.
    if (afterLong_ && IsIndented(raw, trimmed)) Add(number, TFindingKind::UntrimmedAfterLong);
    afterLong_ = false;
  }

  std::vector<TFinding> Findings() { return std::move(findings_); }

 private:
  // Blanks before a line that does something; a comment or an empty line does nothing either way.
  static bool IsIndented(const std::string& raw, const std::string& trimmed) {
    return !trimmed.empty() && !StartsWith(trimmed, "##") &&
           static_cast<unsigned char>(raw.front()) <= 32;
  }

  // One finding a file: a file with one control byte is seldom text at all.
  void ReportControlByte(int number, const std::string& raw) {
    const std::string byte = FirstControlByte(raw);
    if (byte.empty()) return;
    Add(number, TFindingKind::ControlByteInScript, byte);
    controlReported_ = true;
  }

  void Add(int number, TFindingKind kind, const std::string& detail = {}) {
    findings_.push_back(MakeFinding(name_, number, kind, detail));
  }

  std::string name_;
  std::vector<TFinding> findings_;
  bool afterLong_ = false;
  bool controlReported_ = false;
};
}  // namespace

std::string FirstControlByte(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 || byte == '\t') continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", byte);
    return hex;
  }
  return {};
}

std::vector<TFinding> ScanRawLines(const std::string& path, const std::string& shownName) {
  TScriptLineReader reader(path);
  TRawScan scan(shownName);
  std::string raw;
  while (reader.NextLine(raw)) scan.Line(reader.LineNumber(), raw);
  return scan.Findings();
}
