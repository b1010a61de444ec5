#pragma once
#include <array>
#include <memory>
#include <string>

#include "receiver/CommsMode.h"

class TFtpClient;
class TToppyLink;

constexpr int kFileListCapacity = 50;

// What the file actions and the link share with the rest of the run: the connection, the
// transfer under way and the run's failure flag. The flags that end a wait are set by handlers
// that run inside that wait. Used only on the window's thread.
struct TReceiverRunState {
  // Connection
  ::CommsMode CommsMode = ::CommsMode::Demonstration;
  bool UseVistaDriver = false;
  bool LinkOpen = false;
  // Picked by the connection set-up; it holds its own objects (the USB component, the FTP
  // session), and nothing else holds them.
  std::shared_ptr<TToppyLink> Link;
  TFtpClient* FtpClient = nullptr;  // owned by the main window

  // The package folder and the test-mode rewriting of paths
  std::string AppDir;
  bool TestMode = false;

  // Transfer and outcome
  bool InstallFailed = false;
  bool CopyFinished = false;
  bool CopyFailed = false;
  int CopyProgress = 0;
  std::array<std::string, kFileListCapacity> FileList;
};

extern TReceiverRunState ReceiverRun;
