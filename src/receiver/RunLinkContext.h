#pragma once

#include "receiver/LinkContext.h"

class TFtpClient;

// The run's side of its links: the one context every link is given, and what the set-up screens
// and the window hand a link when it is made.
TLinkContext& RunLinkContext();
// The connection settings as the set-up screens hold them now; empty without a window.
TLinkSettings LinkSettingsOfWindow();
// The window's FTP client (a test may name its own in ReceiverRun.FtpClient); null when there
// is none.
TFtpClient* FtpClientOfWindow();

// Runs or stops the window's keep-alive timer of an open FTP connection.
void SetKeepAlive(bool running);
