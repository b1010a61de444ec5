// The component's life: construction, device notification, and the window messages.
#include <atomic>
#include <thread>

#include "toolkit/EventLoop.h"
#include "toolkit/ProcessExit.h"
#include "usb/DeviceAccess.h"
#include "usb/TopfieldReceiver.h"

namespace {
constexpr uintptr_t kPollTimerId = 1;
// Wakes the window thread when the library has opened a receiver or given up; handled by no one.
constexpr uint32_t kWmOpenSettled = 0x0400;
}  // namespace

std::shared_ptr<TTopfieldReceiver> TTopfieldReceiver::Create() {
  return Create(TUsbLibrary::LoadSelected());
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
  // The library stays loaded for the process, and with it the open receiver and the field's
  // shared lock: both are let go in every state, so that another program (the firmware
  // download) can open the receiver.
  if (!library_->ReleaseReceiver() && connected_) library_->DeviceRemoval(nullptr);
}

void TTopfieldReceiver::StartDeviceNotification() {
  if (!library_->Loaded()) throw EPvrError("TFDLL.DLL not found.", PvrError::kLibraryNotFound);
  if (!window_) throw EPvrError("Handle is not assigned.", PvrError::kHandleNotAssigned);
  if (notificationStarted_)
    throw EPvrError("Device notification is already started.", PvrError::kNotificationStarted);
  Raise(OnBeforeNotifyDevice);
  notificationStarted_ = true;
  if (OpenPresentReceiver()) {
    SendCommand(WindowItem::kConnect);
    return;
  }
  ReportOpenProblem();
  Raise(OnTryNotifyDevice);
  StartPollTimer();
}

// Opening a receiver that is there takes as long as it needs to answer READY, many seconds when
// its disk spins up. The library does it on a thread of its own; the window thread waits the way
// every wait of the run does, serving events meanwhile. The outcome is posted through the
// message window, whose handle stays safe to post to after the component is gone.
bool TTopfieldReceiver::OpenPresentReceiver() {
  if (!HasLoop()) return library_->StartPnpNotice(window_->Handle());
  struct TOutcome {
    std::atomic<bool> Done{false};
    std::atomic<bool> Present{false};
  };
  auto outcome = std::make_shared<TOutcome>();
  std::thread([library = library_, handle = *window_->Handle(), outcome] {
    outcome->Present.store(library->StartPnpNotice(&handle));
    outcome->Done.store(true);
    handle.post(handle.context, kWmOpenSettled, 0, StowmasterNoticeData{});
  }).detach();
  WaitUntil([&outcome] { return outcome->Done.load(); });
  return outcome->Present.load();
}

void TTopfieldReceiver::ReportOpenProblem() {
  int problem = library_->UsbOpenProblem();
  if (problem == STOWMASTER_OPEN_PROBLEM_NONE && ReceiverAccessDenied && ReceiverAccessDenied())
    problem = STOWMASTER_OPEN_PROBLEM_ACCESS_DENIED;
  if (problem == STOWMASTER_OPEN_PROBLEM_ACCESS_DENIED) Raise(OnDeviceAccessDenied);
  if (problem == STOWMASTER_OPEN_PROBLEM_BUSY) Raise(OnDeviceBusy);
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
      case kWmHealing:
        OnHealing(message);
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
    NoteLockBypassed();
    NoteSeveralReceivers();
    if (AwaitingReturn()) HealingReceiverBack();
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

// Said once for the component's life: the receiver is then driven with no guard against
// another program driving it too.
void TTopfieldReceiver::NoteLockBypassed() {
  if (lockBypassNoted_) return;
  std::string path;
  if (library_->UsbLockState(path) != STOWMASTER_LOCK_BYPASSED) return;
  lockBypassNoted_ = true;
  if (OnLockBypassed) OnLockBypassed(*this, path);
}

int TTopfieldReceiver::AttachedReceivers() const {
  uint8_t bus = 0;
  uint8_t address = 0;
  return library_->UsbReceiverCount(bus, address);
}

// The library uses the first receiver it finds; with others beside it the user learns which.
void TTopfieldReceiver::NoteSeveralReceivers() {
  if (severalNoted_) return;
  uint8_t bus = 0;
  uint8_t address = 0;
  const int count = library_->UsbReceiverCount(bus, address);
  if (count < 2) return;
  severalNoted_ = true;
  if (OnSeveralReceivers) OnSeveralReceivers(*this, count, bus, address);
}

void TTopfieldReceiver::DisconnectNotice(TWindowMessage& message) {
  connected_ = false;
  accepted_ = false;
  vendorId_ = 0;
  productId_ = 0;
  deviceVersion_ = 0;
  StartPollTimer();
  message.Handled = true;
  // A replacement cut by a restart waits for the receiver; its removal is told only if it
  // does not come back.
  if (healing_) {
    HealingReceiverLeft();
    return;
  }
  EndTransferCutOff();
  if (holdRemoval_) {
    removalHeld_ = true;
    return;
  }
  Raise(OnDeviceRemoved);
}

void TTopfieldReceiver::OnTimer(TWindowMessage& message) {
  // A tick queued before the timer stopped is stale.
  if (message.WParam != kPollTimerId || !pollTimer_.Enabled()) return;
  message.Handled = true;
  // Neither call holds the window: the library opens a receiver on its own thread and reports
  // it here, or by an arrival notice, once it has answered.
  if (library_->TryDeviceOpen() && library_->DeviceArrival(nullptr)) {
    SendCommand(WindowItem::kConnect);
    return;
  }
  ReportOpenProblem();
}

void TTopfieldReceiver::StartPollTimer() {
  pollTimer_.SetEnabled(true);
}

void TTopfieldReceiver::StopPollTimer() {
  pollTimer_.SetEnabled(false);
}
