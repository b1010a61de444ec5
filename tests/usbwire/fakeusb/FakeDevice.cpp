/*
 * Plays a receiver on the USB bus behind libusb-like calls. Write gathers OUT bytes into a
 * request, decodes it and hands it to the protocol object, whose answers Queue stores with the
 * time they become ready; Read waits for the front one and gives out its bytes. Plugging and
 * unplugging queue hotplug events, which HandleEvents later passes to the registered callbacks.
 * One mutex guards the state, and changed_ wakes waiting reads and event loops. A quirk, chosen by
 * name, bends single steps to imitate a fault, and breaches of the expected USB manners are
 * collected as violations.
 */
#include "FakeDevice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace fakeusb {
namespace {

constexpr unsigned char kOut = 0x01;
constexpr unsigned char kIn = 0x82;
// A transfer without a time-out would wait for ever; the fake gives up after this.
constexpr auto kNoTimeoutLimit = std::chrono::seconds(60);
constexpr uint64_t kFullDiskSpareKiB = 64;

}  // namespace

FakeDevice& FakeDevice::Instance() {
  // Never destroyed: the library's own objects still call in while the process ends.
  static FakeDevice* const device = new FakeDevice;
  return *device;
}

FakeDevice::FakeDevice() : protocol_(disk_, [this](const std::string& text) { Violate(text); }) {}

// Takes no lock, because its callers already hold mutex_, which is not recursive; the protocol
// object reaches it from inside Handle in the same way.
void FakeDevice::Violate(const std::string& text) {
  violations_.push_back(text);
}

// Delays scale with the library's own time-outs, so that a scaled-down run keeps their ratio.
double FakeDevice::TimeScale() const {
  const char* percent = std::getenv("STOWMASTER_USB_TIMEOUT_PERCENT");
  // A setting of 50 gives 0.5. Text that is no number reads as 0, and that or a negative value
  // falls back to 1.0.
  const int value = percent ? std::atoi(percent) : 100;
  return value > 0 ? value / 100.0 : 1.0;
}

bool FakeDevice::SetDisk(const std::string& folder) {
  std::lock_guard lock(mutex_);
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return false;
  disk_.SetFolder(folder);
  return true;
}

// An unknown name returns false and leaves the current quirk in force. Naming a stall quirk again
// arms its single stall anew; the IN stall is armed only later, once a listing has been asked for.
bool FakeDevice::SetQuirk(const std::string& name) {
  const auto quirk = QuirkNamed(name);
  if (!quirk) return false;
  std::lock_guard lock(mutex_);
  quirk_ = *quirk;
  protocol_.SetQuirk(quirk_);
  stallOutArmed_ = quirk_ == Quirk::kStallOut;
  stallInArmed_ = false;
  // Capacity less free space is what is in use, so the disk keeps just the spare: 1000 KiB with
  // 300 free becomes 700 + 64 = 764 KiB. Files put on the disk afterwards eat into that spare.
  if (quirk_ == Quirk::kFullDisk)
    disk_.SetCapacityKiB(disk_.CapacityKiB() - disk_.FreeKiB() + kFullDiskSpareKiB);
  return true;
}

void FakeDevice::SetCapacityKiB(uint64_t kib) {
  std::lock_guard lock(mutex_);
  disk_.SetCapacityKiB(kib);
}

bool FakeDevice::Plug() {
  std::lock_guard lock(mutex_);
  return PlugLocked();
}

// Expects mutex_ to be held. It fails without a disk folder, and plugging an attached receiver
// succeeds without a new device or event.
bool FakeDevice::PlugLocked() {
  if (disk_.Folder().empty()) return false;
  if (plugged_) return true;
  // Each arrival is a new device with the next address: 5, then 6, then 7. Earlier entries stay in
  // generations_, since open handles and queued events still point at them, so the container must
  // not move its elements.
  const uint8_t address = generations_.empty() ? 5 : generations_.back().address + 1;
  generations_.push_back(libusb_device{address});
  plugged_ = true;
  haltedOut_ = haltedIn_ = false;
  unfinishedOut_.clear();
  replies_.clear();
  protocol_.Restart();
  if (quirk_ == Quirk::kStaleReply) {
    // The answer to a request of an earlier session that never read it.
    replies_.push_back(
        Reply{EncodeForWire(Packet{command::kSuccess, {}}), 0, Clock::now(), command::kSuccess});
  }
  // Like libusb, only a registered callback hears of it.
  if (!callbacks_.empty()) events_.push_back(Event{&generations_.back(), true});
  changed_.notify_all();
  return true;
}

void FakeDevice::Unplug() {
  std::lock_guard lock(mutex_);
  // Drops a pending return, so that a receiver unplugged by hand during a restart stays away until
  // Plug.
  returnAt_.reset();
  UnplugLocked();
}

void FakeDevice::RestartAfter(uint32_t command, int occurrence, int returnMs) {
  std::lock_guard lock(mutex_);
  // An occurrence of 1 means the next such request, and 0 or less disarms the restart. A negative
  // returnMs keeps the receiver away.
  restartCommand_ = occurrence > 0 ? command : 0;
  restartCountdown_ = occurrence;
  restartReturnMs_ = returnMs;
}

void FakeDevice::SetOtherReceivers(int count) {
  std::lock_guard lock(mutex_);
  // Pointers that Devices gave out for the earlier others end here. The new ones, at addresses
  // 100, 101 and so on, are only listed: Open refuses them.
  others_.clear();
  for (int i = 0; i < count; ++i) others_.push_back(libusb_device{static_cast<uint8_t>(100 + i)});
}

// A restarted receiver comes back by itself, as a new device.
void FakeDevice::ReturnWhenDue() {
  // Expects mutex_ to be held. No timer runs: the return is noticed only when the library lists
  // devices or handles events.
  if (!returnAt_ || Clock::now() < *returnAt_) return;
  returnAt_.reset();
  PlugLocked();
}

// Expects mutex_ to be held. Unread replies and the protocol's state go with the receiver, and the
// notification lets a waiting Read end with "no device" instead of running to its time-out.
void FakeDevice::UnplugLocked() {
  if (!plugged_) return;
  plugged_ = false;
  replies_.clear();
  protocol_.Restart();
  if (!callbacks_.empty()) events_.push_back(Event{&generations_.back(), false});
  changed_.notify_all();
}

std::vector<std::string> FakeDevice::Violations() {
  std::lock_guard lock(mutex_);
  return violations_;
}

void FakeDevice::ClearViolations() {
  std::lock_guard lock(mutex_);
  violations_.clear();
}

bool FakeDevice::Turbo() {
  std::lock_guard lock(mutex_);
  return protocol_.Turbo();
}

bool FakeDevice::InTransfer() {
  std::lock_guard lock(mutex_);
  return protocol_.InTransfer();
}

int FakeDevice::Count(uint32_t command) {
  std::lock_guard lock(mutex_);
  // Counts run on across plugging and restarts. Requests that were stalled, spoiled or lost to the
  // mid-upload unplug never reach the counter; a command not yet seen gives 0.
  return counts_[command];
}

std::vector<libusb_device*> FakeDevice::Devices() {
  std::lock_guard lock(mutex_);
  ReturnWhenDue();
  std::vector<libusb_device*> devices;
  if (plugged_) devices.push_back(&generations_.back());
  for (libusb_device& other : others_) devices.push_back(&other);
  return devices;
}

bool FakeDevice::IsCurrent(libusb_device* device) {
  std::lock_guard lock(mutex_);
  return plugged_ && device == &generations_.back();
}

bool FakeDevice::IsFullSpeed() {
  std::lock_guard lock(mutex_);
  // Bulk packets of 64 bytes belong to full speed, those of 512 to high speed.
  return quirk_ == Quirk::kPackets64;
}

int FakeDevice::Open(libusb_device* device, libusb_device_handle** handle) {
  std::lock_guard lock(mutex_);
  if (handle == nullptr) return LIBUSB_ERROR_INVALID_PARAM;
  // Only the newest device can be opened; a pointer kept from before a restart is refused. With
  // the alternate-setting quirk the handle's transfers fail until SetAltSetting has been called.
  if (!plugged_ || device != &generations_.back()) return LIBUSB_ERROR_NO_DEVICE;
  if (quirk_ == Quirk::kAccessDenied) return LIBUSB_ERROR_ACCESS;
  *handle = new libusb_device_handle{device, false, quirk_ == Quirk::kAltSetting};
  return 0;
}

void FakeDevice::Close(libusb_device_handle* handle) {
  if (handle == nullptr) return;
  {
    std::lock_guard lock(mutex_);
    // A handle whose interface was released has been checked there already, so it is not reported
    // twice.
    if (handle->claimed) CheckLeftClean("closed without releasing interface 0");
  }
  delete handle;
}

// What the receiver is left in when the PC lets go of it.
void FakeDevice::CheckLeftClean(const char* when) {
  // Expects mutex_ to be held. After an unplug there is nothing left to judge, as the receiver's
  // state went with it.
  if (!plugged_) return;
  if (protocol_.Turbo()) Violate(std::string("turbo left on: ") + when);
  if (protocol_.InTransfer()) Violate(std::string("a transfer left open: ") + when);
  if (!replies_.empty()) Violate(std::string("a reply left unread: ") + when);
}

int FakeDevice::GetConfiguration(int* configuration) {
  std::lock_guard lock(mutex_);
  if (!plugged_) return LIBUSB_ERROR_NO_DEVICE;
  if (configuration) *configuration = configuration_;
  return 0;
}

int FakeDevice::SetConfiguration(libusb_device_handle* handle, int configuration) {
  std::lock_guard lock(mutex_);
  if (!plugged_) return LIBUSB_ERROR_NO_DEVICE;
  if (handle->claimed) return LIBUSB_ERROR_BUSY;
  if (configuration != 1 && configuration != -1 && configuration != 0)
    return LIBUSB_ERROR_NOT_FOUND;
  // As in libusb, -1 means unconfigured, kept here as 0; Claim then finds no interface until
  // configuration 1 is set.
  configuration_ = configuration == -1 ? 0 : configuration;
  return 0;
}

int FakeDevice::Claim(libusb_device_handle* handle, int interface) {
  std::lock_guard lock(mutex_);
  if (!plugged_) return LIBUSB_ERROR_NO_DEVICE;
  if (interface != 0 || configuration_ != 1) return LIBUSB_ERROR_NOT_FOUND;
  if (quirk_ == Quirk::kBusy) return LIBUSB_ERROR_BUSY;
  handle->claimed = true;
  return 0;
}

int FakeDevice::Release(libusb_device_handle* handle, int interface) {
  std::lock_guard lock(mutex_);
  if (interface != 0 || !handle->claimed) return LIBUSB_ERROR_NOT_FOUND;
  CheckLeftClean("interface released");
  handle->claimed = false;
  // The handle gives up its claim even when the receiver has gone, though the caller is still told
  // so.
  return plugged_ ? 0 : LIBUSB_ERROR_NO_DEVICE;
}

int FakeDevice::SetAltSetting(libusb_device_handle* handle, int interface, int alternate) {
  std::lock_guard lock(mutex_);
  if (!plugged_) return LIBUSB_ERROR_NO_DEVICE;
  if (!handle->claimed || interface != 0 || alternate != 0) return LIBUSB_ERROR_NOT_FOUND;
  handle->needsAltSetting = false;
  // Selecting the setting also lifts both halts, as a SET_INTERFACE request does in USB.
  haltedOut_ = haltedIn_ = false;
  return 0;
}

int FakeDevice::ClearHalt(libusb_device_handle*, unsigned char endpoint) {
  std::lock_guard lock(mutex_);
  if (!plugged_) return LIBUSB_ERROR_NO_DEVICE;
  if (endpoint == kOut) {
    haltedOut_ = false;
  } else if (endpoint == kIn) {
    haltedIn_ = false;
  } else {
    return LIBUSB_ERROR_NOT_FOUND;
  }
  return 0;
}

int FakeDevice::ResetDevice(libusb_device_handle*) {
  std::lock_guard lock(mutex_);
  if (!plugged_) return LIBUSB_ERROR_NO_DEVICE;
  // Clears the endpoints and a half-sent request only; the claim, the queued replies and the
  // protocol's state stay as they were.
  haltedOut_ = haltedIn_ = false;
  unfinishedOut_.clear();
  return 0;
}

int FakeDevice::Bulk(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data,
                     int length, int* transferred, unsigned int timeoutMs) {
  std::unique_lock lock(mutex_);
  int ignored = 0;
  if (transferred == nullptr) transferred = &ignored;
  *transferred = 0;
  // A handle belongs to the device it was opened on: after a restart it keeps failing although a
  // receiver is attached again, so the library must open the new one.
  if (!plugged_ || handle->device != &generations_.back()) return LIBUSB_ERROR_NO_DEVICE;
  if (!handle->claimed) {
    Violate("a bulk transfer on an interface not claimed");
    return LIBUSB_ERROR_IO;
  }
  if (handle->needsAltSetting) return LIBUSB_ERROR_IO;
  if (timeoutMs == 0) Violate("a bulk transfer without a time-out");
  const auto deadline = Clock::now() + (timeoutMs == 0 ? std::chrono::milliseconds(kNoTimeoutLimit)
                                                       : std::chrono::milliseconds(timeoutMs));
  if (endpoint == kOut) return Write(lock, data, length, transferred, deadline);
  if (endpoint == kIn) return Read(lock, data, length, transferred, deadline);
  return LIBUSB_ERROR_NOT_FOUND;
}

// Expects mutex_ to be held and never waits, so it needs neither the lock object nor the deadline.
int FakeDevice::Write(std::unique_lock<std::mutex>&, const unsigned char* data, int length,
                      int* transferred, Clock::time_point) {
  if (haltedOut_) return LIBUSB_ERROR_PIPE;
  if (length <= 0) {
    Violate("an empty OUT transfer");
    return 0;
  }
  const auto size = static_cast<size_t>(length);
  // A length that fills its last packet has no short packet to mark its end. Without a packet
  // quirk it is only noted; with 512-byte packets, 512 bytes wait for more while 600 end with a
  // short packet of 88.
  if (size % 64 == 0)
    Violate("an OUT transfer of " + std::to_string(size) + " bytes, a multiple of 64");
  const size_t packetSize = quirk_ == Quirk::kPackets64    ? 64
                            : quirk_ == Quirk::kPackets512 ? 512
                                                           : 0;
  unfinishedOut_.insert(unfinishedOut_.end(), data, data + size);
  *transferred = length;
  // Only full packets went out: the receiver waits for the rest of the transfer.
  if (packetSize != 0 && size % packetSize == 0) return 0;
  std::vector<uint8_t> wire = std::move(unfinishedOut_);
  unfinishedOut_.clear();

  Packet packet;
  bool badCheck = false;
  std::string why;
  const bool ok = DecodeFromWire(wire.data(), wire.size(), packet, badCheck, why);
  // The bytes were accepted on the wire, so the write succeeds, but no reply is queued and the
  // PC's next read has nothing to find.
  if (!ok && !badCheck) {
    Violate(why);
    return 0;
  }
  // A reply the receiver has not sent yet (a late one) is not the PC's to wait for.
  if (!replies_.empty() && replies_.front().ready <= Clock::now()) {
    Violate("request " + HexCode(packet.command) + " sent while the reply " +
            HexCode(replies_.front().command) + " is unread");
  }
  if (badCheck) {
    Violate(why);
    Queue(protocol_.RefuseBadCheck());
    return 0;
  }
  // Stalls one file-data request before it is counted or handled; the OUT endpoint then refuses
  // writes until the halt is cleared.
  if (stallOutArmed_ && packet.command == command::kFileData) {
    stallOutArmed_ = false;
    haltedOut_ = true;
    *transferred = 0;
    return LIBUSB_ERROR_PIPE;
  }
  // The size test guards the 8-byte read. A block whose leading number is 0 still passes, so the
  // unplug comes only after an upload has begun.
  if (quirk_ == Quirk::kUnplugMidUpload && protocol_.InUploadData() &&
      packet.command == command::kFileData && packet.payload.size() >= 8 &&
      ReadU64(packet.payload.data()) > 0) {
    UnplugLocked();
    *transferred = 0;
    return LIBUSB_ERROR_NO_DEVICE;
  }
  ++counts_[packet.command];
  Queue(protocol_.Handle(packet));
  // Only matching requests count down: an occurrence of 2 goes to 1 at the first and fires at the
  // second. Handle has already done the work, and UnplugLocked throws away the answer just queued.
  if (restartCommand_ != 0 && packet.command == restartCommand_ && --restartCountdown_ == 0) {
    // Carried out, and then the receiver restarts before its answer goes out.
    restartCommand_ = 0;
    UnplugLocked();
    if (restartReturnMs_ >= 0)
      returnAt_ = Clock::now() +
                  std::chrono::duration_cast<Clock::duration>(
                      std::chrono::duration<double, std::milli>(restartReturnMs_ * TimeScale()));
    return 0;
  }
  // Only the next read stalls. The listing's reply stays queued and can be read once the halt is
  // cleared.
  if (quirk_ == Quirk::kStallIn && protocol_.TakeListingAsked()) stallInArmed_ = true;
  return 0;
}

void FakeDevice::Queue(const std::vector<Outgoing>& replies) {
  // All delays start from this one moment, and Read looks only at the front, so a late reply also
  // holds back those behind it.
  const auto now = Clock::now();
  for (const Outgoing& out : replies) {
    const auto delay = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(out.delaySeconds * TimeScale()));
    replies_.push_back(Reply{EncodeForWire(out.packet, out.spoilCheck, out.spoilLength), 0,
                             now + delay, out.packet.command});
  }
  changed_.notify_all();
}

int FakeDevice::Read(std::unique_lock<std::mutex>& lock, unsigned char* data, int length,
                     int* transferred, Clock::time_point deadline) {
  if (haltedIn_) return LIBUSB_ERROR_PIPE;
  if (stallInArmed_) {
    stallInArmed_ = false;
    haltedIn_ = true;
    return LIBUSB_ERROR_PIPE;
  }
  for (;;) {
    if (!plugged_) return LIBUSB_ERROR_NO_DEVICE;
    const auto now = Clock::now();
    // Checked before the deadline, so a reply that is ready is delivered even when time has just
    // run out.
    if (!replies_.empty() && replies_.front().ready <= now) break;
    if (now >= deadline) return LIBUSB_ERROR_TIMEOUT;
    const auto wake = replies_.empty() ? deadline : std::min(deadline, replies_.front().ready);
    // The wait gives up the mutex, so an unplug or a new request can come in; the loop therefore
    // looks at everything afresh.
    changed_.wait_until(lock, wake);
  }
  Reply& reply = replies_.front();
  bool timedOut = false;
  if (quirk_ == Quirk::kRepliesWithoutEnd && reply.sent == 0 && reply.bytes.size() % 64 == 0) {
    // The transfer is not ended by a short packet: the host's read runs to its time-out.
    while (plugged_ && Clock::now() < deadline) changed_.wait_until(lock, deadline);
    if (!plugged_) return LIBUSB_ERROR_NO_DEVICE;
    timedOut = true;
  }
  size_t count = reply.bytes.size() - reply.sent;
  // A reply of 200 bytes comes as 64 and then, on the next read, 136.
  if (quirk_ == Quirk::kSplitReply && reply.sent == 0 && count > 64) count = 64;
  const size_t capacity = length > 0 ? static_cast<size_t>(length) : 0;
  const size_t stored = std::min(count, capacity);
  std::memcpy(data, reply.bytes.data() + reply.sent, stored);
  *transferred = static_cast<int>(stored);
  // Moves on by what was sent, not by what fitted: a 200-byte reply read into 128 bytes stores
  // 128, reports an overflow and loses the other 72.
  reply.sent += count;
  if (reply.sent >= reply.bytes.size()) replies_.pop_front();
  if (timedOut) return LIBUSB_ERROR_TIMEOUT;
  return stored < count ? LIBUSB_ERROR_OVERFLOW : 0;
}

int FakeDevice::RegisterHotplug(int events, int flags, libusb_hotplug_callback_fn callback,
                                void* user, libusb_hotplug_callback_handle* handle) {
  if (callback == nullptr) return LIBUSB_ERROR_INVALID_PARAM;
  libusb_device* present = nullptr;
  int id = 0;
  {
    std::lock_guard lock(mutex_);
    id = nextCallback_++;
    callbacks_[id] = Callback{events, callback, user};
    if (plugged_) present = &generations_.back();
  }
  if (handle) *handle = id;
  // Called after the mutex is let go, since a callback may well come back in to list or open
  // devices, which would lock up.
  if ((flags & LIBUSB_HOTPLUG_ENUMERATE) && present &&
      (events & LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED)) {
    callback(nullptr, present, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, user);
  }
  return 0;
}

void FakeDevice::DeregisterHotplug(libusb_hotplug_callback_handle handle) {
  std::lock_guard lock(mutex_);
  callbacks_.erase(handle);
  // Wakes a waiting HandleEvents, so that a thread about to stop need not sit out its limit. The
  // flag stays set until a HandleEvents call takes it.
  interrupted_ = true;
  changed_.notify_all();
}

void FakeDevice::Interrupt() {
  std::lock_guard lock(mutex_);
  interrupted_ = true;
  changed_.notify_all();
}

void FakeDevice::HandleEvents(std::chrono::microseconds limit) {
  std::deque<Event> events;
  std::map<int, Callback> callbacks;
  {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [this] { return !events_.empty() || interrupted_; });
    // Comes before the swap, so that an arrival due by now is delivered in this same call.
    ReturnWhenDue();
    interrupted_ = false;
    events.swap(events_);
    // The callbacks run from copies with the mutex free: they may call into the device, and
    // removing one does not disturb the loop.
    callbacks = callbacks_;
  }
  for (const Event& event : events) {
    const auto kind =
        event.arrived ? LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED : LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT;
    for (const auto& [id, callback] : callbacks) {
      // As in libusb, a callback that returns non-zero is finished and is removed.
      if ((callback.events & kind) && callback.function(nullptr, event.device, kind, callback.user))
        DeregisterHotplug(id);
    }
  }
}

}  // namespace fakeusb
