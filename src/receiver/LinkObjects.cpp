/*
 * Turns the nullable USB and FTP link pointers into references, testing them afresh at each call,
 * so callers need no null check.
 */
#include "receiver/LinkObjects.h"

#include <stdexcept>

#include "receiver/ReceiverRunState.h"
#include "receiver/UsbLinkOps.h"

TUsbLinkOps& UsbComponent() {
  if (TUsbLinkOps* link = UsbLink()) return *link;
  throw std::logic_error("the USB receiver link is closed");
}

TToppyFTP& FtpLink() {
  if (ReceiverRun.ToppyFtp) return *ReceiverRun.ToppyFtp;
  throw std::logic_error("the FTP receiver link has not been created");
}
