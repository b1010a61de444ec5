#include "toolkit/ProcessExit.h"

#include <cstdio>
#include <cstdlib>

namespace {
std::function<void(int)> exitHandler;
}

void ExitProcess(int status) {
  if (exitHandler) exitHandler(status);
  std::fflush(nullptr);
  // The window toolkit's objects are still alive on the stack of main; skipping the static
  // destructors keeps them from being torn down in the wrong order.
  std::_Exit(status);
}

void SetExitHandler(std::function<void(int)> handler) {
  exitHandler = std::move(handler);
}

void ResetExitHandler() {
  exitHandler = nullptr;
}
