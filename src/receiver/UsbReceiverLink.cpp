#include "receiver/CopyPaths.h"
#include "receiver/Firmware.h"
#include "receiver/HeldSearch.h"
#include "receiver/LinkObjects.h"
#include "receiver/ReceiverLink.h"
#include "receiver/ReceiverRunState.h"
#include "receiver/RestartDuringCopy.h"
#include "receiver/ToppyLink.h"
#include "receiver/UsbLinkOps.h"
#include "receiver/UsbListingRules.h"
#include "toolkit/ProcessExit.h"
#include "ui/DisplayRunState.h"
#include "ui/MessagePanes.h"

namespace {

void ShowStep(const std::string& text, bool force, double seconds) {
  ShowProgressMsg(text, force, seconds);
}
void ShowStep(const std::string& text, bool force) {
  ShowProgressMsg(text, force, DisplayRun.MsgTime);
}

// Direct USB: the receiver component over the USB access library, made through the factory
// that the program installs. Transfers run in the background; their end comes as an event.
class TUsbReceiverLink final : public TToppyLink {
 public:
  bool Create() override { return CreateUsbLink(); }
  bool Open() override {
    UsbComponent().StartDeviceNotification();
    ReceiverRun.LinkOpen = true;
    return true;
  }
  bool Check() override;
  bool Close() override {
    ReleaseUsbLink();
    return true;
  }
  void KeepAlive() override {}

  bool Reachable() const override { return UsbLink() != nullptr; }
  TListingRules* ListingRules() override { return rules_.get(); }

  // The statement's held listing answers where it can, else the component.
  bool FolderExists(const std::string& path) override {
    TUsbLinkOps& usb = UsbComponent();
    if (const auto held = HeldFolderTest(*rules_, path)) return *held;
    return usb.DirectoryExists(path);
  }
  bool FileExists(const std::string& path) override {
    TUsbLinkOps& usb = UsbComponent();
    if (const auto held = HeldFileTest(*rules_, path)) return *held;
    return usb.FileExists(path);
  }
  std::vector<std::string> List(const std::string& pattern, std::size_t limit) override {
    TUsbLinkOps& usb = UsbComponent();
    auto held = HeldMatchingFiles(*rules_, pattern, limit);
    return held ? std::move(*held) : usb.FindFiles(pattern, limit);
  }
  bool MakeFolder(const std::string& path) override { return UsbComponent().CreateDir(path); }
  bool RemoveFolder(const std::string& path) override { return UsbComponent().RemoveDir(path); }
  bool Delete(const std::string& path) override { return UsbComponent().DeleteFile(path); }
  bool Copy(const std::string& source, const std::string& destination) override {
    TUsbLinkOps& usb = UsbComponent();
    restartShown_ = false;
    if (IsReceiverSide(destination)) usb.KnowUploadEntries(HeldUploadEntries(*rules_));
    if (IsReceiverSide(source)) usb.KnowDownloadSize(HeldFileSize(*rules_, source));
    return usb.CopyFile(source, destination);
  }
  int CopyProgress() override;
  bool PollsCopyProgress() const override { return true; }
  bool CancelCopy() override { return UsbLink() != nullptr && UsbLink()->CancelCopy(); }
  std::optional<uint64_t> FreeSpace() override {
    if (UsbLink() == nullptr) return std::nullopt;
    return UsbLink()->FreeSpace();
  }
  std::string LeftUnderTemporaryName() override {
    if (UsbLink() == nullptr) return {};
    return UsbLink()->LeftUnderTemporaryName();
  }
  std::string TakeLinkFailure() override {
    if (UsbLink() == nullptr) return {};
    return UsbLink()->TakeLinkFailure();
  }
  void Restart() override { UsbComponent().ResetReceiver(); }
  void HandOverFirmware(const std::string& firmwarePath) override {
    HandOverFirmwareByUsb(firmwarePath);
  }

 private:
  bool restartShown_ = false;
  std::unique_ptr<TListingRules> rules_ =
      MakeUsbListingRules([]() -> TUsbLinkOps& { return UsbComponent(); });
};

bool TUsbReceiverLink::Check() {
  ShowStep("Checking communication with the Toppy", true);
  bool loaded = false;
  try {
    loaded = UsbLink() != nullptr && UsbLink()->LibraryLoaded();
  } catch (const EProcessExit&) {
    throw;
  } catch (...) {
  }
  if (!loaded) {
    ShowStep("Cannot find TFDLL.DLL.", true, 5);
    return false;
  }
  ShowStep("Found TFDLL.DLL.", true);
  ShowStep("Checking communication with the Toppy", false);
  OpenToppyLink();
  if (!ToppyDirectoryFound("\\ProgramFiles")) {
    ShowStep(
        "Unable to find Toppy - check Toppy is on, USB cable connected, and ALTAIR has been "
        "closed",
        true, -1);
    ShowHelpText("If you correct the problem installation will proceed");
    return false;
  }
  return true;
}

int TUsbReceiverLink::CopyProgress() {
  if (UsbLink() == nullptr) {
    // The component is gone, and with it any end notice: the copy cannot finish well.
    ReceiverRun.CopyFailed = true;
    ReceiverRun.CopyFinished = true;
    return 0;
  }
  try {
    // Said from the copy's own wait, which goes on while the receiver is away.
    if (!restartShown_ && UsbLink()->AwaitingReturn()) {
      restartShown_ = true;
      ShowStep(kRestartDuringCopyText, true, -1);
    }
    return UsbLink()->CopyPercent();
  } catch (const EProcessExit&) {
    throw;
  } catch (...) {
    return 0;
  }
}

}  // namespace

std::unique_ptr<TToppyLink> MakeUsbReceiverLink() {
  return std::make_unique<TUsbReceiverLink>();
}
