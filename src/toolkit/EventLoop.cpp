/*
 * Holds a non-owning pointer to the current loop; while it is null, Loop and WaitUntil throw.
 */
#include "toolkit/EventLoop.h"

#include <stdexcept>

namespace {
TEventLoop* currentLoop = nullptr;
}

TEventLoop& Loop() {
  if (currentLoop == nullptr) throw std::logic_error("no event loop has been set");
  return *currentLoop;
}

void SetLoop(TEventLoop* loop) {
  currentLoop = loop;
}

bool HasLoop() {
  return currentLoop != nullptr;
}

void WaitUntil(const std::function<bool()>& condition) {
  TEventLoop& loop = Loop();
  // Pending events are served once even if the condition already holds.
  loop.ProcessPendingEvents();
  while (!condition()) loop.WaitForEvents();
}
