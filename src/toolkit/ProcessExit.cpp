#include "toolkit/ProcessExit.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
std::function<void(int)> exitHandler;
std::vector<std::function<void()>> cleanups;
}  // namespace

void AddExitCleanup(std::function<void()> cleanup) {
  cleanups.push_back(std::move(cleanup));
}

void RunExitCleanups() {
  std::vector<std::function<void()>> now;
  now.swap(cleanups);
  for (auto& cleanup : now) cleanup();
}

void ExitProcess(int status) {
  if (exitHandler) exitHandler(status);
  RunExitCleanups();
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
