// The component's life: construction, device notification, and the window messages.
#include "toolkit/EventLoop.h"
#include "toolkit/ProcessExit.h"
#include "usb/DeviceAccess.h"
#include "usb/TopfieldReceiver.h"

namespace {
constexpr uintptr_t kPollTimerId = 1;
}  // namespace

std::shared_ptr<TTopfieldReceiver> TTopfieldReceiver::Create(
    const std::vector<std::string>& libraryFolders) {
  return Create(TUsbLibrary::Load(SelectedUsbLibraryName(), libraryFolders));
}

std::shared_ptr<TTopfieldReceiver> TTopfieldReceiver::Create(
    std::shared_ptr<const TUsbLibrary> library) {
  return std::shared_ptr<TTopfieldReceiver>(new TTopfieldReceiver(std::move(library)));
}

TTopfieldReceiver::TTopfieldReceiver(std::shared_ptr<const TUsbLibrary> library)
    : library_(std::move(library)) {
  if (!library_) library_ = std::make_shared<const TUsbLibrary>(TUsbFunctions{}, false);
  if (HasLoop()) Loop().ProcessPendingEvents();
  ReceiverAccessDenied = [] { return ::ReceiverAccessDenied(); };
  window_ = std::make_unique<TMessageWindow>(
      [this](TWindowMessage& message) { WindowProc(message); },
      [this]() -> std::shared_ptr<void> { return weak_from_this().lock(); });
  if (library_->Loaded()) library_->InitDevice();
  pollTimer_.SetInterval(pollInterval_);
  // A tick goes through the window's queue like every other notice, so that a run resumed by
  // the connect it causes never runs inside the timer itself.
  pollTimer_.OnTimer = [this] { window_->PostMessage(kWmTimer, kPollTimerId); };
}

TTopfieldReceiver::~TTopfieldReceiver() {
  StopPollTimer();
  ReleaseTransferLocks();
  window_.reset();
  // The library stays loaded for the process, and with it the open receiver: let it go, so that
  // another program (the firmware download) can open it.
  if (connected_) library_->DeviceRemoval(nullptr);
}

void TTopfieldReceiver::StartDeviceNotification() {
  if (!library_->Loaded()) throw EPvrError("TFDLL.DLL not found.", PvrError::kLibraryNotFound);
  if (!window_) throw EPvrError("Handle is not assigned.", PvrError::kHandleNotAssigned);
  if (notificationStarted_)
    throw EPvrError("Device notification is already started.", PvrError::kNotificationStarted);
  Raise(OnBeforeNotifyDevice);
  const bool present = library_->StartPnpNotice(window_->Handle());
  notificationStarted_ = true;
  if (present) {
    SendCommand(WindowItem::kConnect);
    return;
  }
  Raise(OnTryNotifyDevice);
  StartPollTimer();
}

void TTopfieldReceiver::WindowProc(TWindowMessage& message) {
  try {
    switch (message.Msg) {
      case STOWMASTER_WM_DEVICECHANGE:
        OnDeviceChange(message);
        break;
      case STOWMASTER_WM_COMMAND:
        OnCommand(message);
        break;
      case kWmTimer:
        OnTimer(message);
        break;
      default:
        break;  // nothing else is meant for this window
    }
  } catch (const EProcessExit&) {
    throw;
  } catch (const std::exception& error) {
    if (OnHandlerError) OnHandlerError(*this, error.what());
  }
}

void TTopfieldReceiver::Raise(const TNotifyEvent& event) {
  if (!event) return;
  const TNotifyEvent handler = event;
  handler(*this);
}

void TTopfieldReceiver::SendCommand(uintptr_t itemId) {
  TWindowMessage message{STOWMASTER_WM_COMMAND, itemId, {}, false};
  window_->Send(message);
}

void TTopfieldReceiver::OnDeviceChange(TWindowMessage& message) {
  if (message.Data.lParam == 0 || message.Data.deviceType != STOWMASTER_DBT_DEVTYP_DEVICEINTERFACE)
    return;
  const char* name = message.Data.deviceName;
  if (message.WParam == STOWMASTER_DBT_DEVICEARRIVAL) {
    message.Handled = true;
    // The poll may have accepted this receiver while its arrival notice was on its way.
    if (connected_ && accepted_) return;
    if (library_->DeviceArrival(name)) SendCommand(WindowItem::kConnect);
  } else if (message.WParam == STOWMASTER_DBT_DEVICEREMOVECOMPLETE) {
    message.Handled = true;
    SendCommand(WindowItem::kDisconnect);
    library_->DeviceRemoval(name);
  }
}

void TTopfieldReceiver::OnCommand(TWindowMessage& message) {
  switch (message.WParam) {
    case WindowItem::kConnect:
      ConnectRequest(message);
      break;
    case WindowItem::kDisconnect:
      DisconnectNotice(message);
      break;
    case WindowItem::kFileSend:
    case WindowItem::kFileReceive:
      TransferEnd(message);
      break;
    default:
      break;
  }
}

void TTopfieldReceiver::ConnectRequest(TWindowMessage& message) {
  connected_ = true;
  StopPollTimer();
  uint32_t vendor = 0;
  uint32_t product = 0;
  uint16_t version = 0;
  if (ReadDeviceIds(vendor, product) && ReadDeviceVersion(version)) {
    vendorId_ = vendor;
    productId_ = product;
    deviceVersion_ = version;
    accepted_ = true;
    SetTurboMode(turboMode_);
    message.Handled = true;
    // A resumed run may release the component from inside this event; nothing of it is
    // touched afterwards.
    Raise(OnAfterNotifyDevice);
    return;
  }
  vendorId_ = 0;
  productId_ = 0;
  deviceVersion_ = 0;
  accepted_ = false;
  EndTransferCutOff();
  throw EPvrError("Can not connect to Receiver.", PvrError::kCanNotConnect);
}

void TTopfieldReceiver::DisconnectNotice(TWindowMessage& message) {
  connected_ = false;
  accepted_ = false;
  vendorId_ = 0;
  productId_ = 0;
  deviceVersion_ = 0;
  EndTransferCutOff();
  Raise(OnDeviceRemoved);
  StartPollTimer();
  message.Handled = true;
}

void TTopfieldReceiver::OnTimer(TWindowMessage& message) {
  // A tick queued before the timer stopped is stale.
  if (message.WParam != kPollTimerId || !pollTimer_.Enabled()) return;
  message.Handled = true;
  if (library_->TryDeviceOpen() && library_->DeviceArrival(nullptr)) {
    SendCommand(WindowItem::kConnect);
    return;
  }
  if (ReceiverAccessDenied && ReceiverAccessDenied()) Raise(OnDeviceAccessDenied);
}

void TTopfieldReceiver::StartPollTimer() {
  pollTimer_.SetEnabled(true);
}

void TTopfieldReceiver::StopPollTimer() {
  pollTimer_.SetEnabled(false);
}
