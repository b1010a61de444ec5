/*
 * Keeps the package check's findings in one list, replaced whole by each set, and in a --demo run
 * shows those whose script name matches exactly.
 */
#include "app/DemoFindings.h"

#include "app/Program.h"
#include "ui/DisplayRunState.h"
#include "ui/MessagePanes.h"

namespace {
std::vector<TDemoFinding>& Findings() {
  static std::vector<TDemoFinding> findings;
  return findings;
}
}  // namespace

void SetDemoFindings(std::vector<TDemoFinding> findings) {
  Findings() = std::move(findings);
}

void ShowDemoFindings(const std::string& script) {
  if (!ProgramDemoMode()) return;
  for (const TDemoFinding& finding : Findings())
    if (finding.Script == script) ShowProgressMsg(finding.Line, true, DisplayRun.MsgTime);
}
