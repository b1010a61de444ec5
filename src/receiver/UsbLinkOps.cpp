/*
 * Keeps the process-wide factory for USB links; setting another replaces it.
 */
#include "receiver/UsbLinkOps.h"

namespace {
TUsbLinkFactory factory;
}  // namespace

void SetUsbLinkFactory(TUsbLinkFactory newFactory) {
  factory = std::move(newFactory);
}

const TUsbLinkFactory& UsbLinkFactory() {
  return factory;
}
