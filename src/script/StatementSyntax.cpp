/*
 * Checks a script line by plain, case-sensitive text search, without looking at what its arguments
 * mean.
 */
#include "script/StatementSyntax.h"

#include <array>

namespace {
// No entry may be part of another, as both would then add to the sum: with "File:" in the list, a
// "CopyFile:" line would give 1 + 5 = 6 and fail. The last letter of "DisplayProgress:O" must
// follow the colon directly.
constexpr std::array<const char*, 19> kStatementKeywords = {"CopyFile:",
                                                            "DeleteFile:",
                                                            "MkDir:",
                                                            "RmDir:",
                                                            "FileConditional:",
                                                            "UserConditional:",
                                                            "Help:",
                                                            "Else:",
                                                            "EndCondition:",
                                                            "MsgTime:",
                                                            "ShowMessage:",
                                                            "LoadFw:",
                                                            "ResetToppy:",
                                                            "SuccessMsg:",
                                                            "SuccessTxtFile:",
                                                            "FailMsg:",
                                                            "ErrorTxtFile:",
                                                            "DisplayProgress:O",
                                                            "ShowErrorMessage:"};
}  // namespace

bool IsValidStatementLine(const std::string& line) {
  // Positions count from 1 and an absent keyword counts 0, so the sum is 1 exactly when one
  // keyword begins the line and no other occurs anywhere.
  unsigned long long positions = 0;
  for (const char* keyword : kStatementKeywords) {
    // Only the first occurrence counts: "Help: Else:" gives 1 + 7 = 8 and fails, while "Help: see
    // Help:" gives 1 and passes.
    const std::size_t at = line.find(keyword);
    if (at != std::string::npos) positions += at + 1;
  }
  if (positions != 1) return false;
  // The search leaves out the colon, so "ShowMessage: CopyFile done" fails here although its sum
  // is 1.
  return line.find("CopyFile") == std::string::npos || line.find(" to ") != std::string::npos;
}
