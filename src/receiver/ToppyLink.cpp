#include "receiver/ToppyLink.h"

#include "receiver/ReceiverRunState.h"

void PickToppyLink(CommsMode mode, const TLinkSettings& settings, TLinkContext& context,
                   TFtpClient* ftpClient) {
  // The link before goes first, and its component with it, before the new one makes its own.
  ReceiverRun.Link.reset();
  switch (mode) {
    case CommsMode::Usb:
      ReceiverRun.Link = MakeUsbReceiverLink(settings, context);
      return;
    case CommsMode::Ftp:
      ReceiverRun.Link = MakeFtpReceiverLink(settings, context, ftpClient);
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
