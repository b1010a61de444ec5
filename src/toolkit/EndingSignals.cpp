#include "toolkit/EndingSignals.h"

#include <atomic>

namespace {
// Lock-free, so that the handler may touch it.
std::atomic<int> counted{0};
static_assert(std::atomic<int>::is_always_lock_free);
}  // namespace

void CountTerminationSignal() {
  counted.fetch_add(1, std::memory_order_relaxed);
}

int TerminationSignalsCounted() {
  return counted.load(std::memory_order_relaxed);
}

void ResetTerminationSignals() {
  counted.store(0, std::memory_order_relaxed);
}
