/*
 * Holds the run's one link in ReceiverRun.Link; a later pick replaces it, so a reference from
 * ActiveToppyLink must not be kept across a pick.
 */
#include "receiver/ToppyLink.h"

#include "receiver/ReceiverRunState.h"

void PickToppyLink(CommsMode mode) {
  switch (mode) {
    case CommsMode::Usb:
      ReceiverRun.Link = MakeUsbReceiverLink();
      return;
    case CommsMode::Ftp:
      ReceiverRun.Link = MakeFtpReceiverLink();
      return;
    case CommsMode::Demonstration:
      ReceiverRun.Link = MakeDemoLink();
      return;
  }
}

TToppyLink& ActiveToppyLink() {
  if (!ReceiverRun.Link) ReceiverRun.Link = MakeDemoLink();
  return *ReceiverRun.Link;
}
