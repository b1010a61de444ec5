#include "Engine.h"

#include <algorithm>
#include <cstring>

namespace stowmaster::usb {

Engine::Engine(std::unique_ptr<Transport> transport, EngineTimings timings)
    : transport_(std::move(transport)), timings_(timings), readBuffer_(kReadBufferSize) {}

Engine::~Engine() {
  control_.cancel.store(true);
  JoinWorker();
  transport_->StopHotplug();
  std::lock_guard io(io_);
  transport_->Close();
}

void Engine::InitDevice() {
  transport_->StopHotplug();
  std::lock_guard lock(state_);
  hotplug_ = false;
  deviceWindow_ = NoticeWindow();
}

bool Engine::StartPnpNotice(const StowmasterMessageWindow* window) {
  {
    std::lock_guard lock(state_);
    deviceWindow_ = NoticeWindow(window);
  }
  // Registered before looking, so that a receiver plugged in meanwhile is not missed; one that is
  // already there is reported by the result alone.
  const bool hotplug = transport_->StartHotplug(*this);
  {
    std::lock_guard lock(state_);
    hotplug_ = hotplug;
  }
  return DeviceArrival(nullptr);
}

bool Engine::DeviceArrival(const char* deviceName) {
  const std::string name = deviceName ? deviceName : "";
  bool stale = false;
  {
    std::lock_guard lock(state_);
    if (open_ && !gone_.load()) return true;  // one receiver at a time
    stale = open_;
  }
  if (stale) DeviceRemoval(nullptr);  // the receiver open before has left
  return OpenDevice(name);
}

bool Engine::DeviceRemoval(const char* deviceName) {
  {
    std::lock_guard lock(state_);
    if (!open_) return false;
    if (deviceName != nullptr && *deviceName != '\0' && deviceName_ != deviceName) return false;
  }
  control_.cancel.store(true);
  gone_.store(true);
  JoinWorker();
  CloseDevice();
  return true;
}

bool Engine::TryDeviceOpen() {
  if (IsOpen() && !gone_.load()) return true;
  std::lock_guard io(io_);
  return transport_->Probe();
}

bool Engine::GetDeviceVidPid(uint32_t* vendorId, uint32_t* productId) {
  if (vendorId == nullptr || productId == nullptr || !IsOpen()) return false;
  const DeviceIdentity id = transport_->Identity();
  *vendorId = id.vendorId;
  *productId = id.productId;
  return true;
}

bool Engine::GetDeviceVersion(uint16_t* version) {
  if (version == nullptr || !IsOpen()) return false;
  *version = transport_->Identity().version;
  return true;
}

bool Engine::IsOpen() const {
  std::lock_guard lock(state_);
  return open_;
}

bool Engine::CommandSend(uint32_t command, const uint8_t* payload, size_t length) {
  // While a transfer runs, the link belongs to it.
  if (running_.load() || !IsOpen()) return false;
  return Send(command, payload, length, timings_.link.exchangeMs);
}

bool Engine::WriteRaw(const uint8_t* data, size_t length) {
  if (running_.load() || !IsOpen() || (data == nullptr && length > 0)) return false;
  std::lock_guard io(io_);
  bool gone = false;
  const bool sent = transport_->Write(data, length, timings_.link.exchangeMs, gone);
  if (gone) NoteGone();
  return sent;
}

size_t Engine::Read(uint8_t* buffer, size_t maximum) {
  if (buffer == nullptr || maximum == 0 || running_.load() || !IsOpen()) return 0;
  std::lock_guard io(io_);
  size_t length = 0;
  if (!ReadPacket(readBuffer_, length, timings_.link.exchangeMs)) return 0;
  const size_t stored = std::min(length, maximum);
  std::memcpy(buffer, readBuffer_.data(), stored);
  return stored;
}

bool Engine::Send(uint32_t command, const uint8_t* payload, size_t length, int timeoutMs) {
  const std::vector<uint8_t> wire = FramePacket(command, payload, length);
  if (wire.empty()) return false;
  std::lock_guard io(io_);
  if (gone_.load()) return false;
  bool gone = false;
  const bool sent = transport_->Write(wire.data(), wire.size(), timeoutMs, gone);
  if (gone) NoteGone();
  return sent;
}

bool Engine::Receive(std::vector<uint8_t>& buffer, PacketView& packet, int timeoutMs) {
  if (buffer.size() < kReadBufferSize) buffer.resize(kReadBufferSize);
  size_t length = 0;
  {
    std::lock_guard io(io_);
    if (!ReadPacket(buffer, length, timeoutMs)) return false;
  }
  return ParsePacket(buffer.data(), length, packet) == PacketFault::kNone;
}

// Reads one transfer and undoes the pair swap; length is the packet without its padding.
bool Engine::ReadPacket(std::vector<uint8_t>& buffer, size_t& length, int timeoutMs) {
  if (gone_.load()) return false;
  size_t received = 0;
  const ReadStatus status = transport_->Read(buffer.data(), buffer.size(), timeoutMs, received);
  if (status == ReadStatus::kGone) NoteGone();
  if (status != ReadStatus::kOk || received == 0) return false;
  received = std::min(received, buffer.size());
  UnswapPairs(buffer.data(), received);
  length = ReceivedPacketLength(buffer.data(), received);
  return true;
}

bool Engine::OpenDevice(const std::string& name) {
  std::string opened;
  {
    std::lock_guard io(io_);
    if (!transport_->Open(name, opened)) return false;
  }
  {
    std::lock_guard lock(state_);
    open_ = true;
    removalPosted_ = false;
    deviceName_ = opened;
  }
  gone_.store(false);
  StartSession();
  return true;
}

void Engine::CloseDevice() {
  {
    std::lock_guard io(io_);
    transport_->Close();
  }
  std::lock_guard lock(state_);
  open_ = false;
  deviceName_.clear();
}

// A receiver expects a cancel (often lost the first time) and then READY. A receiver that does not
// answer stays open: the program's own exchanges then report the fault.
void Engine::StartSession() {
  for (int attempt = 0; attempt < timings_.sessionCancels && !gone_.load(); ++attempt) {
    if (Exchange(kCancel, {}, timings_.link.shortMs)) break;
  }
  if (!gone_.load()) Exchange(kReady, {}, timings_.link.shortMs);
}

// The device stopped answering because it left: tell the program once, even where the transport
// has no removal reports of its own.
void Engine::NoteGone() {
  gone_.store(true);
  NoticeWindow window;
  std::string name;
  {
    std::lock_guard lock(state_);
    if (!open_ || removalPosted_) return;
    removalPosted_ = true;
    window = deviceWindow_;
    name = deviceName_;
  }
  window.PostDeviceChange(STOWMASTER_DBT_DEVICEREMOVECOMPLETE, name);
}

void Engine::DeviceArrived(const std::string& name) {
  NoticeWindow window;
  {
    std::lock_guard lock(state_);
    if (open_ && !gone_.load() && name == deviceName_) return;
    window = deviceWindow_;
  }
  window.PostDeviceChange(STOWMASTER_DBT_DEVICEARRIVAL, name);
}

void Engine::DeviceLeft(const std::string& name) {
  {
    std::lock_guard lock(state_);
    if (!open_ || name != deviceName_) return;
  }
  NoteGone();
}

bool Engine::StartUpload(const char* receiverPath, const char* localPath,
                         const StowmasterMessageWindow* window, uint32_t itemId) {
  if (receiverPath == nullptr || localPath == nullptr) return false;
  return StartTransfer(&RunUpload, receiverPath, localPath, window, itemId);
}

bool Engine::StartDownload(const char* localPath, const char* receiverPath,
                           const StowmasterMessageWindow* window, uint32_t itemId) {
  if (receiverPath == nullptr || localPath == nullptr) return false;
  return StartTransfer(&RunDownload, localPath, receiverPath, window, itemId);
}

bool Engine::StartTransfer(TransferJob job, std::string first, std::string second,
                           const StowmasterMessageWindow* window, uint32_t itemId) {
  if (first.empty() || second.empty() || !IsOpen() || gone_.load()) return false;
  bool expected = false;
  if (!running_.compare_exchange_strong(expected, true)) return false;
  JoinWorker();
  control_.cancel.store(false);
  control_.percent.store(0);
  std::lock_guard lock(state_);
  worker_ = std::thread(&Engine::RunTransfer, this, job, std::move(first), std::move(second),
                        NoticeWindow(window), itemId);
  return true;
}

void Engine::RunTransfer(TransferJob job, const std::string& first, const std::string& second,
                         NoticeWindow window, uint32_t itemId) {
  const LinkTimings& t = timings_.link;
  // Turbo speeds the transfer up; a receiver that refuses it still transfers.
  const bool turboSent = Send(kTurbo, std::vector<uint8_t>{0, 0, 0, 1}, t.shortMs);
  if (turboSent) {
    std::vector<uint8_t> buffer;
    PacketView reply;
    Receive(buffer, reply, t.shortMs);
  }
  const bool ok = job(*this, t, first, second, control_);
  if (!ok) CancelTransfer(*this, t);
  // A receiver left in turbo mode ignores its remote control and misses timer recordings; even an
  // unreadable reply may have switched it on.
  if (turboSent && !gone_.load()) Exchange(kTurbo, {0, 0, 0, 0}, t.shortMs);
  running_.store(false);
  window.PostTransferEnd(itemId, ok);
}

bool Engine::CancelRunningTransfer() {
  if (!running_.load()) return false;
  control_.cancel.store(true);
  return true;
}

void Engine::JoinWorker() {
  std::thread worker;
  {
    std::lock_guard lock(state_);
    worker = std::move(worker_);
  }
  if (!worker.joinable()) return;
  if (worker.get_id() == std::this_thread::get_id()) {
    worker.detach();  // called from a notice posted by the worker itself
    return;
  }
  worker.join();
}

}  // namespace stowmaster::usb
