#pragma once

class TToppyFTP;
class TUsbLinkOps;

// The objects of the picked link, which holds them (ReceiverRun.Link). Each raises when its
// link does not hold one (another link is picked, before CreateToppyLink, or after a USB
// firmware hand-over has released the component), so that a shielded call reports it as that
// operation's failure.
TUsbLinkOps& UsbComponent();
TToppyFTP& FtpLink();
