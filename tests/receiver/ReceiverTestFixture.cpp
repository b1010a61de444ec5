#include "ReceiverTestFixture.h"

#include <algorithm>
#include <filesystem>

#include "receiver/ReceiverLink.h"
#include "receiver/UsbLinkOps.h"
#include "toolkit/LocalFiles.h"

void TReceiverTest::SetUp() {
  TRunTest::SetUp();
  RunState.AppDir = package->Path().string() + "/";
  std::filesystem::current_path(package->Path());
  RunState.CommsMode = 0;
  RunState.MsgTime = 2;
  RunState.DisplayProgress = true;
  RunState.MessageTimeUp = true;
  RunState.CopyFinished = true;  // as at the start of a run
}

void TReceiverTest::TearDown() {
  SetUsbLinkFactory(nullptr);
  ReleaseUsbLink();
  ResetLocalWriter();
  TRunTest::TearDown();
}

TFakeUsbLink& TReceiverTest::UseUsb() {
  usb = std::make_shared<TFakeUsbLink>(receiverDisk.Path());
  SetUsbLinkFactory([this] { return usb; });
  RunState.CommsMode = 1;
  EXPECT_TRUE(CreateToppyLink());
  OpenToppyLink();
  usb->Calls.clear();
  RunState.LogLineCount = 0;
  return *usb;
}

TFakeFtpClient& TReceiverTest::UseFtp() {
  ftp = std::make_shared<TFakeFtpClient>();
  ftp->Folders.insert("/ProgramFiles");
  RunState.FtpClient = ftp.get();
  RunState.CommsMode = 2;
  EXPECT_TRUE(CreateToppyLink());
  EXPECT_TRUE(OpenToppyLink());
  RunState.LogLineCount = 0;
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
