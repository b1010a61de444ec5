/*
 * Keeps the process-wide factory for USB components, empty until one is set.
 */
#include "receiver/UsbComponentOps.h"

namespace {
TUsbComponentFactory factory;
}  // namespace

void SetUsbComponentFactory(TUsbComponentFactory newFactory) {
  factory = std::move(newFactory);
}

const TUsbComponentFactory& UsbComponentFactory() {
  return factory;
}
