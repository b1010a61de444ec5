#pragma once

class TToppyFTP;
class TUsbLinkOps;

// The link objects of the current connection. Each raises when its link does not exist (before
// CreateToppyLink, or after a USB firmware hand-over has released the component), so that a
// shielded call reports it as that operation's failure.
TUsbLinkOps& UsbComponent();
TToppyFTP& FtpLink();

// Runs or stops the window's keep-alive timer of an open FTP connection.
void SetKeepAlive(bool running);
