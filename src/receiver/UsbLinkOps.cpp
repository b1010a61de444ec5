/*
 * Owns the one USB link through a file-wide pointer; UsbLink lends it without ownership, so its
 * result must not be used after ReleaseUsbLink.
 */
#include "receiver/UsbLinkOps.h"

namespace {
TUsbLinkFactory factory;
std::shared_ptr<TUsbLinkOps> current;
}  // namespace

void SetUsbLinkFactory(TUsbLinkFactory newFactory) {
  factory = std::move(newFactory);
}

TUsbLinkOps* UsbLink() {
  return current.get();
}

bool CreateUsbLink() {
  ReleaseUsbLink();
  if (!factory) return false;
  try {
    current = factory();
  } catch (...) {
    ReleaseUsbLink();
    return false;
  }
  return current != nullptr;
}

void ReleaseUsbLink() {
  current.reset();
}
