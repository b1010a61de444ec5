#pragma once
#include <optional>

#include "receiver/ReceiverFacade.h"
#include "receiver/ReceiverRunState.h"
#include "toolkit/ProcessExit.h"
#include "ui/MessagePanes.h"

// Runs one call into a link object so that no exception passes: a caught one shows its
// failure text, sets the failure flag and gives the fixed result. The end of the process is
// not a failure of the link and passes on.
template <class TResult, class TCall>
TResult Shielded(const char* failureText, TResult fixedResult, TCall&& call, bool force = false) {
  std::optional<TResult> result;
  try {
    result = call();
  } catch (const EProcessExit&) {
    throw;
  } catch (...) {
  }
  if (result) return *result;
  SayLinkFailure();
  ShowProgressMsg(failureText, force, 5);
  ReceiverRun.InstallFailed = true;
  return fixedResult;
}

// The same for a call without a result; true when it ended without an exception.
template <class TCall>
bool ShieldedStep(const char* failureText, TCall&& call, bool force = false) {
  return Shielded(
      failureText, false,
      [&] {
        call();
        return true;
      },
      force);
}
