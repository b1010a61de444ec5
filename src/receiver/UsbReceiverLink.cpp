#include <stdexcept>

#include "receiver/CopyPaths.h"
#include "receiver/HeldSearch.h"
#include "receiver/ReceiverRunState.h"
#include "receiver/RestartDuringCopy.h"
#include "receiver/ToppyLink.h"
#include "receiver/UsbComponentOps.h"
#include "receiver/UsbListingRules.h"
#include "toolkit/ProcessExit.h"

namespace {

// Direct USB: the receiver component over the USB access library, made through the factory
// that the program installs, and held by the link until it is closed. Transfers run in the
// background; their end comes as an event.
class TUsbReceiverLink final : public TToppyLink {
 public:
  TUsbReceiverLink(const TLinkSettings& settings, TLinkContext& context)
      : settings_(settings), context_(context) {}

  // The component; null before Create and once it is released.
  TUsbComponentOps* Component() const { return component_.get(); }
  void Release() { component_.reset(); }

  bool Create() override;
  bool Open() override {
    UsbComponent().StartDeviceNotification();
    context_.Opened(false);
    return true;
  }
  std::optional<TCommsCheck> BeginCheck() override;
  bool Close() override {
    Release();
    return true;
  }
  void KeepAlive() override {}

  bool Reachable() const override { return component_ != nullptr; }
  TListingRules* ListingRules() override { return rules_.get(); }

  // The statement's held listing answers where it can, else the component.
  bool FolderExists(const std::string& path) override {
    TUsbComponentOps& usb = UsbComponent();
    if (const auto held = HeldFolderTest(*rules_, path)) return *held;
    return usb.DirectoryExists(path);
  }
  bool FileExists(const std::string& path) override {
    TUsbComponentOps& usb = UsbComponent();
    if (const auto held = HeldFileTest(*rules_, path)) return *held;
    return usb.FileExists(path);
  }
  std::vector<std::string> List(const std::string& pattern, std::size_t limit) override {
    TUsbComponentOps& usb = UsbComponent();
    auto held = HeldMatchingFiles(*rules_, pattern, limit);
    return held ? std::move(*held) : usb.FindFiles(pattern, limit);
  }
  bool MakeFolder(const std::string& path) override { return UsbComponent().CreateDir(path); }
  bool RemoveFolder(const std::string& path) override { return UsbComponent().RemoveDir(path); }
  bool Delete(const std::string& path) override { return UsbComponent().DeleteFile(path); }
  bool Copy(const std::string& source, const std::string& destination) override {
    TUsbComponentOps& usb = UsbComponent();
    restartShown_ = false;
    if (IsReceiverSide(destination)) usb.KnowUploadEntries(HeldUploadEntries(*rules_));
    if (IsReceiverSide(source)) usb.KnowDownloadSize(HeldFileSize(*rules_, source));
    return usb.CopyFile(source, destination);
  }
  int CopyProgress() override;
  bool PollsCopyProgress() const override { return true; }
  bool CancelCopy() override { return component_ && component_->CancelCopy(); }
  std::optional<uint64_t> FreeSpace() override {
    if (!component_) return std::nullopt;
    return component_->FreeSpace();
  }
  std::string LeftUnderTemporaryName() override {
    if (!component_) return {};
    return component_->LeftUnderTemporaryName();
  }
  std::string TakeLinkFailure() override {
    if (!component_) return {};
    return component_->TakeLinkFailure();
  }
  void Restart() override { UsbComponent().ResetReceiver(); }
  TFirmwareWay FirmwareWay() const override { return TFirmwareWay::kLoaderProgram; }
  int AttachedReceivers() override { return component_ ? component_->AttachedReceivers() : -1; }
  std::string AbandonCopyAwaitingReturn() override {
    return component_ ? component_->AbandonCopyAwaitingReturn() : std::string();
  }

 private:
  // The component, which raises when it is released, so that a shielded call reports it as
  // that operation's failure.
  TUsbComponentOps& UsbComponent() {
    if (component_) return *component_;
    throw std::logic_error("the USB receiver link is closed");
  }

  const TLinkSettings settings_;
  TLinkContext& context_;
  std::shared_ptr<TUsbComponentOps> component_;
  bool restartShown_ = false;
  std::unique_ptr<TListingRules> rules_ =
      MakeUsbListingRules([this]() -> TUsbComponentOps& { return UsbComponent(); });
};

// A link made anew releases the component it held first; a factory that raised has made
// nothing.
bool TUsbReceiverLink::Create() {
  Release();
  const TUsbComponentFactory& factory = UsbComponentFactory();
  if (!factory) return false;
  try {
    component_ = factory(settings_);
  } catch (...) {
    Release();
    return false;
  }
  if (!component_) return false;
  component_->WhenTransferEnds([&context = context_](bool failed) { context.CopyEnded(failed); });
  return true;
}

// The library must be there before the receiver can be looked for; an opening that fails is
// not the check's end, the folder's answer is.
std::optional<TCommsCheck> TUsbReceiverLink::BeginCheck() {
  context_.Say("Checking communication with the Toppy", true);
  bool loaded = false;
  try {
    loaded = component_ && component_->LibraryLoaded();
  } catch (const EProcessExit&) {
    throw;
  } catch (...) {
  }
  if (!loaded) {
    context_.Say("Cannot find TFDLL.DLL.", true, 5);
    return std::nullopt;
  }
  context_.Say("Found TFDLL.DLL.", true);
  context_.Say("Checking communication with the Toppy", false);
  TCommsCheck check;
  check.Probe = "\\ProgramFiles";
  check.NotFound =
      "Unable to find Toppy - check Toppy is on, USB cable connected, and ALTAIR has been "
      "closed";
  check.NotFoundSeconds = -1;
  check.NotFoundHelp = "If you correct the problem installation will proceed";
  return check;
}

int TUsbReceiverLink::CopyProgress() {
  if (!component_) {
    // The component is gone, and with it any end notice: the copy cannot finish well.
    context_.CopyEnded(true);
    return 0;
  }
  try {
    // Said from the copy's own wait, which goes on while the receiver is away.
    if (!restartShown_ && component_->AwaitingReturn()) {
      restartShown_ = true;
      context_.Say(kRestartDuringCopyText, true, -1);
    }
    return component_->CopyPercent();
  } catch (const EProcessExit&) {
    throw;
  } catch (...) {
    return 0;
  }
}

}  // namespace

std::unique_ptr<TToppyLink> MakeUsbReceiverLink(const TLinkSettings& settings,
                                                TLinkContext& context) {
  return std::make_unique<TUsbReceiverLink>(settings, context);
}

TUsbComponentOps* RunUsbComponent() {
  auto* link = dynamic_cast<TUsbReceiverLink*>(ReceiverRun.Link.get());
  return link != nullptr ? link->Component() : nullptr;
}

void ReleaseUsbComponent() {
  if (auto* link = dynamic_cast<TUsbReceiverLink*>(ReceiverRun.Link.get())) link->Release();
}
