#pragma once
#include <memory>
#include <string>

#include "FakeFtpClient.h"
#include "FakeUsbComponent.h"
#include "ScratchFolder.h"
#include "TestEnvironment.h"

// A run in the package folder (the working folder, as during a real run) with the start-of-run
// message settings, and fakes for the two links.
class TReceiverTest : public TRunTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Mode 1, link created and opened, through a fake component whose disk is receiverDisk.
  TFakeUsbComponent& UseUsb();
  // Mode 2, link created and opened, through the fake client; the server has /ProgramFiles.
  TFakeFtpClient& UseFtp();

  std::string AppDir() const { return ReceiverRun.AppDir; }
  bool Logged(const std::string& line) const;
  int CountLogged(const std::string& line) const;
  // Writes a file on the fake receiver, as #:\{relative} with "/" for "\".
  void ReceiverFile(const std::string& relative, const std::string& content);

  ScratchFolder receiverDisk;
  std::shared_ptr<TFakeUsbComponent> usb;
  std::shared_ptr<TFakeFtpClient> ftp;
};
