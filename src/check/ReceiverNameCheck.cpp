/*
 * Rewrites a receiver path as it will be sent and reports a form that is too long or holds bytes
 * outside printable ASCII. The findings quote the sent form, which may differ from the path in the
 * script.
 */
#include "check/ReceiverNameCheck.h"

#include <cstdio>

#include "usb/ReceiverPaths.h"

namespace {
constexpr std::size_t kLongestReceiverPath = 94;

std::string Hex(unsigned char byte) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", byte);
  return hex;
}

std::string SentForm(const std::string& path, bool folderAction) {
  std::string sent = ToInternalPath(path, "\\");
  // A lone "\" stays, since removing it would leave an empty path.
  if (folderAction && sent.size() > 1 && sent.back() == '\\') sent.pop_back();
  return sent;
}
}  // namespace

std::vector<TFinding> CheckReceiverName(const std::string& path, bool folderAction,
                                        const std::string& shownName, int line) {
  const std::string sent = SentForm(path, folderAction);
  std::vector<TFinding> findings;
  if (sent.size() > kLongestReceiverPath)
    findings.push_back(MakeFinding(shownName, line, TFindingKind::LongReceiverPath, sent,
                                   std::to_string(sent.size())));
  // Each kind is reported once a path, with the first byte that caused it. The loop goes on after
  // a hit because the other kind may still follow. A tab counts as a control byte here.
  bool control = false, high = false;
  for (const char c : sent) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && !control) {
      control = true;
      findings.push_back(
          MakeFinding(shownName, line, TFindingKind::ControlByteInReceiverName, sent, Hex(byte)));
    }
    if (byte >= 0x80 && !high) {
      high = true;
      findings.push_back(
          MakeFinding(shownName, line, TFindingKind::HighByteInReceiverName, sent, Hex(byte)));
    }
  }
  return findings;
}
