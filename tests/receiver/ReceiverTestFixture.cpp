#include "ReceiverTestFixture.h"

#include <algorithm>
#include <filesystem>

#include "receiver/ReceiverFacade.h"
#include "receiver/UsbComponentOps.h"
#include "toolkit/LocalFiles.h"

void TReceiverTest::SetUp() {
  TRunTest::SetUp();
  ReceiverRun.AppDir = package->Path().string() + "/";
  std::filesystem::current_path(package->Path());
  ReceiverRun.CommsMode = CommsMode::Demonstration;
  DisplayRun.MsgTime = 2;
  DisplayRun.DisplayProgress = true;
  DisplayRun.MessageTimeUp = true;
  ReceiverRun.CopyFinished = true;  // as at the start of a run
}

void TReceiverTest::TearDown() {
  SetUsbComponentFactory(nullptr);
  ReleaseUsbComponent();
  ResetLocalWriter();
  TRunTest::TearDown();
}

TFakeUsbComponent& TReceiverTest::UseUsb() {
  usb = std::make_shared<TFakeUsbComponent>(receiverDisk.Path());
  SetUsbComponentFactory([this](const TLinkSettings&) { return usb; });
  ReceiverRun.CommsMode = CommsMode::Usb;
  EXPECT_TRUE(CreateToppyLink());
  OpenToppyLink();
  usb->Calls.clear();
  DisplayRun.LogLineCount = 0;
  return *usb;
}

TFakeFtpClient& TReceiverTest::UseFtp() {
  ftp = std::make_shared<TFakeFtpClient>();
  ftp->Folders.insert("/ProgramFiles");
  // A plain pointer: the ftp member keeps the client alive.
  ReceiverRun.FtpClient = ftp.get();
  ReceiverRun.CommsMode = CommsMode::Ftp;
  EXPECT_TRUE(CreateToppyLink());
  EXPECT_TRUE(OpenToppyLink());
  DisplayRun.LogLineCount = 0;
  return *ftp;
}

bool TReceiverTest::Logged(const std::string& line) const {
  return CountLogged(line) > 0;
}

int TReceiverTest::CountLogged(const std::string& line) const {
  const auto log = Log();
  return static_cast<int>(std::count(log.begin(), log.end(), line));
}

void TReceiverTest::ReceiverFile(const std::string& relative, const std::string& content) {
  receiverDisk.Write(relative, content);
}
