#include "Engine.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <sys/stat.h>

#include "ByteOrder.h"
#include "TurboRule.h"
#include "UsbTrace.h"

namespace stowmaster::usb {
namespace {

using Clock = std::chrono::steady_clock;

// A receiver that keeps sending must not hold a drain forever.
constexpr int kDrainLimit = 256;

int MsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<int64_t>(0, left.count()));
}

// How many bytes the packet whose first wire bytes are given needs; what is there when its
// Length cannot be read yet or is impossible.
size_t WireLengthNeeded(const uint8_t* wire, size_t received) {
  if (received < 2) return kHeaderSize;
  const size_t length = static_cast<size_t>(wire[1]) << 8 | wire[0];  // still pair-swapped
  return (length < kHeaderSize) ? received : length;
}

int ProblemOf(OpenResult result) {
  switch (result) {
    case OpenResult::kAccessDenied:
      return STOWMASTER_OPEN_PROBLEM_ACCESS_DENIED;
    case OpenResult::kBusy:
      return STOWMASTER_OPEN_PROBLEM_BUSY;
    default:
      return STOWMASTER_OPEN_PROBLEM_NONE;
  }
}

UsbTrace& Trace() {
  return UsbTrace::Instance();
}

}  // namespace

Engine::Engine(std::unique_ptr<Transport> transport, EngineTimings timings)
    : transport_(std::move(transport)), timings_(timings), readBuffer_(kReadBufferSize) {}

Engine::~Engine() {
  abortOpen_.store(true);
  control_.cancel.store(true);
  JoinOpener();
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
  if (IsOpen() && !gone_.load()) return true;
  BeginOpen("", false);
  return WaitUntilSettled();
}

bool Engine::DeviceArrival(const char* deviceName) {
  const std::string name = deviceName ? deviceName : "";
  bool stale = false;
  {
    std::lock_guard lock(state_);
    if (link_ == LinkState::kOpen && !gone_.load()) return true;  // one receiver at a time
    if (link_ == LinkState::kOpening) {
      notifyWhenOpen_ = true;
      return false;
    }
    stale = link_ == LinkState::kOpen;
  }
  if (stale) DeviceRemoval(nullptr);  // the receiver open before has left
  BeginOpen(name, true);
  return false;
}

bool Engine::DeviceRemoval(const char* deviceName) {
  {
    std::lock_guard lock(state_);
    if (link_ == LinkState::kOpening) abortOpen_.store(true);
    if (link_ != LinkState::kOpen) return false;
    if (deviceName != nullptr && *deviceName != '\0' && deviceName_ != deviceName) return false;
  }
  control_.cancel.store(true);
  gone_.store(true);
  JoinWorker();
  CloseDevice();
  return true;
}

bool Engine::TryDeviceOpen() {
  {
    std::lock_guard lock(state_);
    if (link_ == LinkState::kOpen) return !gone_.load();
    if (link_ == LinkState::kOpening) return false;
  }
  BeginOpen("", true);
  return false;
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

int Engine::OpenProblem() const {
  std::lock_guard lock(state_);
  return openProblem_;
}

void Engine::ReleaseReceiver() {
  abortOpen_.store(true);
  JoinOpener();
  control_.cancel.store(true);
  JoinWorker();
  {
    std::lock_guard io(io_);
    transport_->Release();
  }
  std::lock_guard lock(state_);
  link_ = LinkState::kClosed;
  deviceName_.clear();
}

int Engine::ReceiverCount(uint8_t* bus, uint8_t* address) {
  uint8_t openBus = 0;
  uint8_t openAddress = 0;
  int count = 0;
  {
    std::lock_guard io(io_);
    count = transport_->AttachedCount();
    transport_->OpenPlace(openBus, openAddress);
  }
  if (bus != nullptr) *bus = openBus;
  if (address != nullptr) *address = openAddress;
  return count;
}

bool Engine::Opening() const {
  std::lock_guard lock(state_);
  return link_ == LinkState::kOpening;
}

int Engine::SharedLockState(std::string& path) {
  std::lock_guard io(io_);
  switch (transport_->Lock(path)) {
    case LockState::kHeld:
      return STOWMASTER_LOCK_HELD;
    case LockState::kBypassed:
      return STOWMASTER_LOCK_BYPASSED;
    default:
      return STOWMASTER_LOCK_NONE;
  }
}

bool Engine::IsOpen() const {
  std::lock_guard lock(state_);
  return link_ == LinkState::kOpen;
}

// Opening, the session's first packets and READY may take many seconds; they run on their own
// thread so that no caller is held for longer than a moment.
void Engine::BeginOpen(const std::string& name, bool notify) {
  {
    std::lock_guard lock(state_);
    if (link_ != LinkState::kClosed) {
      notifyWhenOpen_ = notifyWhenOpen_ || notify;
      return;
    }
    link_ = LinkState::kOpening;
    notifyWhenOpen_ = notify;
  }
  JoinOpener();  // the one before has ended: it left the state it settled
  abortOpen_.store(false);
  std::lock_guard lock(state_);
  opener_ = std::thread(&Engine::RunOpen, this, name);
}

void Engine::RunOpen(const std::string& name) {
  std::string opened;
  OpenResult result = OpenResult::kFailed;
  {
    std::lock_guard io(io_);
    result = transport_->Open(name, opened);
    conversation_.Reset();
  }
  gone_.store(false);
  bool answered = false;
  int problem = ProblemOf(result);
  if (result == OpenResult::kOpened) {
    answered = StartSession() && !abortOpen_.load();
    if (!answered) {
      problem = STOWMASTER_OPEN_PROBLEM_NO_ANSWER;
      std::lock_guard io(io_);
      transport_->Close();
    }
  }
  NoticeWindow window;
  bool notify = false;
  {
    std::lock_guard lock(state_);
    link_ = answered ? LinkState::kOpen : LinkState::kClosed;
    deviceName_ = answered ? opened : std::string();
    removalPosted_ = false;
    openProblem_ = answered ? STOWMASTER_OPEN_PROBLEM_NONE : problem;
    notify = answered && notifyWhenOpen_;
    notifyWhenOpen_ = false;
    window = deviceWindow_;
  }
  settled_.notify_all();
  if (notify) window.PostDeviceChange(STOWMASTER_DBT_DEVICEARRIVAL, opened);
}

bool Engine::WaitUntilSettled() {
  std::unique_lock lock(state_);
  settled_.wait(lock, [this] { return link_ != LinkState::kOpening; });
  return link_ == LinkState::kOpen && !gone_.load();
}

void Engine::JoinOpener() {
  std::thread opener;
  {
    std::lock_guard lock(state_);
    opener = std::move(opener_);
  }
  if (opener.joinable()) opener.join();
}

// A receiver may still hold replies of an interrupted session: they are drained first. It
// expects a cancel (often lost the first time) and then READY, which may take as long as its
// disk needs to spin up. Only a receiver that answered READY counts as found.
bool Engine::StartSession() {
  const LinkTimings& t = timings_.link;
  Trace().Line("session: receiver opened; dropping what is queued");
  {
    std::lock_guard io(io_);
    Drain();
  }
  for (int attempt = 0; attempt < timings_.sessionCancels && !gone_.load(); ++attempt) {
    if (abortOpen_.load()) return false;
    if (Exchange(kCancel, {}, t.shortMs)) break;
  }
  if (gone_.load() || abortOpen_.load()) return false;
  if (!timings_.sessionReady) return true;
  const bool answered = Exchange(kReady, {}, t.exchangeMs);
  Trace().Line(answered ? "session: READY answered" : "session: READY not answered");
  return answered;
}

void Engine::CloseDevice() {
  {
    std::lock_guard io(io_);
    transport_->Close();
  }
  std::lock_guard lock(state_);
  link_ = LinkState::kClosed;
  deviceName_.clear();
}

bool Engine::CommandSend(uint32_t command, const uint8_t* payload, size_t length) {
  // While a transfer runs, the link belongs to it.
  if (running_.load() || !IsOpen()) return false;
  const std::vector<uint8_t> wire = FramePacket(command, payload, length);
  if (wire.empty()) return false;
  std::lock_guard io(io_);
  const bool sent = SendFramed(wire, command, payload, length, timings_.link.exchangeMs);
  replyMs_ = conversation_.ReplyTimeout(timings_.link);
  return sent;
}

bool Engine::WriteRaw(const uint8_t* data, size_t length) {
  if (running_.load() || !IsOpen() || (data == nullptr && length > 0)) return false;
  std::lock_guard io(io_);
  if (conversation_.AnswerOwed()) Drain();
  bool gone = false;
  const bool sent = transport_->Write(data, length, timings_.link.exchangeMs, gone);
  if (gone) NoteGone();
  conversation_.SentRaw();
  replyMs_ = timings_.link.exchangeMs;
  return sent;
}

size_t Engine::Read(uint8_t* buffer, size_t maximum) {
  if (buffer == nullptr || maximum == 0 || running_.load() || !IsOpen()) return 0;
  std::lock_guard io(io_);
  size_t length = 0;
  PacketView view;
  if (!ReceiveAnswer(readBuffer_, length, replyMs_ > 0 ? replyMs_ : timings_.link.exchangeMs, view))
    return 0;
  const size_t stored = std::min(length, maximum);
  std::memcpy(buffer, readBuffer_.data(), stored);
  return stored;
}

bool Engine::Send(uint32_t command, const uint8_t* payload, size_t length, int timeoutMs) {
  const std::vector<uint8_t> wire = FramePacket(command, payload, length);
  if (wire.empty()) return false;
  std::lock_guard io(io_);
  return SendFramed(wire, command, payload, length, timeoutMs);
}

bool Engine::Receive(std::vector<uint8_t>& buffer, PacketView& packet, int timeoutMs) {
  if (buffer.size() < kReadBufferSize) buffer.resize(kReadBufferSize);
  size_t length = 0;
  std::lock_guard io(io_);
  // A packet that cannot be read comes back with an empty view.
  return ReceiveAnswer(buffer, length, timeoutMs, packet) && packet.payload != nullptr;
}

// No request is sent while an answer to an earlier one may still come: it would be read as the
// answer to this one.
bool Engine::SendFramed(const std::vector<uint8_t>& wire, uint32_t command, const uint8_t* payload,
                        size_t length, int timeoutMs) {
  if (gone_.load()) return false;
  if (conversation_.AnswerOwed()) Drain();
  if (Trace().On()) {
    std::vector<uint8_t> plain(wire);
    UnswapPairs(plain.data(), plain.size());
    Trace().Packet("OUT", plain.data(), kHeaderSize + length, wire.size());
  }
  bool gone = false;
  const bool sent = transport_->Write(wire.data(), wire.size(), timeoutMs, gone);
  if (gone) NoteGone();
  // Even a send that reported failure may have reached the receiver, which then answers.
  conversation_.Sent(command, payload, length);
  return sent;
}

// The next packet that answers the last one sent; packets that answer nothing asked are dropped.
// A packet that cannot be read is handed on as it came, so the caller sees its fault.
bool Engine::ReceiveAnswer(std::vector<uint8_t>& buffer, size_t& length, int timeoutMs,
                           PacketView& view) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (int wait = timeoutMs; wait > 0; wait = MsUntil(deadline)) {
    if (!ReadPacket(buffer, length, wait)) break;
    if (ParsePacket(buffer.data(), length, view) != PacketFault::kNone) return true;
    if (conversation_.Fits(view.command)) {
      conversation_.Answered(view.command);
      return true;
    }
    Trace().Packet("IN", buffer.data(), length, length, "dropped: answers no request");
  }
  conversation_.TimedOut();
  return false;
}

// Reads one packet and undoes the pair swap; length is the packet without its padding. A reply
// that comes in two transfers is joined, and a read that ran out of time with a whole packet in
// hand keeps it.
bool Engine::ReadPacket(std::vector<uint8_t>& buffer, size_t& length, int timeoutMs) {
  if (gone_.load()) return false;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  size_t received = 0;
  ReadStatus status = ReadTransfer(buffer.data(), buffer.size(), timeoutMs, received);
  if (received == 0 || status == ReadStatus::kGone || status == ReadStatus::kError) return false;
  while (status == ReadStatus::kOk && received < buffer.size() &&
         received < WireLengthNeeded(buffer.data(), received)) {
    const int wait = MsUntil(deadline);
    size_t more = 0;
    if (wait <= 0) break;
    status = ReadTransfer(buffer.data() + received, buffer.size() - received, wait, more);
    received += more;
    if (more == 0) break;
  }
  UnswapPairs(buffer.data(), received);
  length = ReceivedPacketLength(buffer.data(), received);
  Trace().Packet("IN", buffer.data(), length, received,
                 status == ReadStatus::kTimeout ? "the read timed out with it" : nullptr);
  return true;
}

ReadStatus Engine::ReadTransfer(uint8_t* buffer, size_t capacity, int timeoutMs, size_t& received) {
  received = 0;
  const ReadStatus status = transport_->Read(buffer, capacity, timeoutMs, received);
  received = std::min(received, capacity);
  if (status == ReadStatus::kGone) NoteGone();
  return status;
}

void Engine::Drain() {
  size_t length = 0;
  for (int dropped = 0; dropped < kDrainLimit; ++dropped) {
    if (!ReadPacket(readBuffer_, length, timings_.link.drainMs)) break;
    Trace().Line("  (dropped while draining)");
  }
  conversation_.Drained();
}

// The device stopped answering because it left: tell the program once, even where the transport
// has no removal reports of its own.
void Engine::NoteGone() {
  gone_.store(true);
  NoticeWindow window;
  std::string name;
  {
    std::lock_guard lock(state_);
    if (link_ != LinkState::kOpen || removalPosted_) return;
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
    if (link_ == LinkState::kOpen && !gone_.load() && name == deviceName_) return;
    window = deviceWindow_;
  }
  window.PostDeviceChange(STOWMASTER_DBT_DEVICEARRIVAL, name);
}

void Engine::DeviceLeft(const std::string& name) {
  {
    std::lock_guard lock(state_);
    if (link_ == LinkState::kOpening) abortOpen_.store(true);
    if (link_ != LinkState::kOpen || name != deviceName_) return;
  }
  NoteGone();
}

bool Engine::StartUpload(const char* receiverPath, const char* localPath,
                         const StowmasterMessageWindow* window, uint32_t itemId) {
  if (receiverPath == nullptr || localPath == nullptr) return false;
  struct stat info {};
  const uint64_t size = stat(localPath, &info) == 0 && S_ISREG(info.st_mode)
                            ? static_cast<uint64_t>(info.st_size)
                            : 0;
  return StartTransfer(&RunUpload, receiverPath, localPath, window, itemId, size);
}

bool Engine::StartDownload(const char* localPath, const char* receiverPath,
                           const StowmasterMessageWindow* window, uint32_t itemId, uint64_t size) {
  if (receiverPath == nullptr || localPath == nullptr) return false;
  return StartTransfer(&RunDownload, localPath, receiverPath, window, itemId, size);
}

bool Engine::StartTransfer(TransferJob job, std::string first, std::string second,
                           const StowmasterMessageWindow* window, uint32_t itemId, uint64_t size) {
  if (first.empty() || second.empty() || !IsOpen() || gone_.load()) return false;
  bool expected = false;
  if (!running_.compare_exchange_strong(expected, true)) return false;
  JoinWorker();
  control_.cancel.store(false);
  control_.percent.store(0);
  std::lock_guard lock(state_);
  worker_ = std::thread(&Engine::RunTransfer, this, job, std::move(first), std::move(second),
                        NoticeWindow(window), itemId, size);
  return true;
}

void Engine::RunTransfer(TransferJob job, const std::string& first, const std::string& second,
                         NoticeWindow window, uint32_t itemId, uint64_t size) {
  const LinkTimings& t = timings_.link;
  // Turbo speeds a large transfer up; a receiver that refuses it still transfers.
  const bool turboSent =
      TurboSafe(*this, t, size) && Send(kTurbo, std::vector<uint8_t>{0, 0, 0, 1}, t.shortMs);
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
