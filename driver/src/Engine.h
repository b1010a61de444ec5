#pragma once
// The protocol engine behind the library's C functions: one receiver session over a transport,
// device notices to the program's window, and background file transfers on a worker thread.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Conversation.h"
#include "FileTransfer.h"
#include "NoticeWindow.h"
#include "PacketLink.h"
#include "Transport.h"

namespace stowmaster::usb {

struct EngineTimings {
  LinkTimings link = LibraryTimings();
  int sessionCancels = 3;    // the first cancel after opening is often lost
  bool sessionReady = true;  // a receiver counts as found only once it answered READY
};

class Engine final : public DeviceListener, private PacketLink {
 public:
  explicit Engine(std::unique_ptr<Transport> transport, EngineTimings timings = {});
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Forgets the window of an earlier session and stops its device notices.
  void InitDevice();
  // Opens a receiver that is attached now and waits until it answered or failed.
  bool StartPnpNotice(const StowmasterMessageWindow* window);
  // True when a receiver is open and answered. Otherwise they begin opening one on the
  // library's own thread and return at once; an arrival notice follows when it has answered.
  bool DeviceArrival(const char* deviceName);
  bool TryDeviceOpen();
  bool DeviceRemoval(const char* deviceName);
  bool GetDeviceVidPid(uint32_t* vendorId, uint32_t* productId);
  bool GetDeviceVersion(uint16_t* version);
  // Why the last opening failed: STOWMASTER_OPEN_PROBLEM_*.
  int OpenProblem() const;
  // The program lets go of the receiver in whatever state it is: an opening is stopped, a
  // transfer ended, the receiver closed and the shared lock released.
  void ReleaseReceiver();
  // Receivers attached now (-1: unknown), and the bus and address of the one open (0 if none).
  int ReceiverCount(uint8_t* bus, uint8_t* address);
  // True while a receiver is being opened (its session's first packets and READY).
  bool Opening() const;
  // STOWMASTER_LOCK_*, with the lock's path.
  int SharedLockState(std::string& path);

  bool CommandSend(uint32_t command, const uint8_t* payload, size_t length);
  bool WriteRaw(const uint8_t* data, size_t length);
  size_t Read(uint8_t* buffer, size_t maximum);

  bool StartUpload(const char* receiverPath, const char* localPath,
                   const StowmasterMessageWindow* window, uint32_t itemId);
  // size: the file's size as the receiver listed it, 0 when unknown; it decides on turbo.
  bool StartDownload(const char* localPath, const char* receiverPath,
                     const StowmasterMessageWindow* window, uint32_t itemId, uint64_t size = 0);
  bool CancelRunningTransfer();
  int Percent() const { return control_.percent.load(); }
  bool TransferRunning() const { return running_.load(); }
  bool IsOpen() const;

  void DeviceArrived(const std::string& name) override;
  void DeviceLeft(const std::string& name) override;

 private:
  enum class LinkState { kClosed, kOpening, kOpen };
  using TransferJob = bool (*)(PacketLink&, const LinkTimings&, const std::string&,
                               const std::string&, TransferControl&);

  using PacketLink::Send;
  bool Send(uint32_t command, const uint8_t* payload, size_t length, int timeoutMs) override;
  bool Receive(std::vector<uint8_t>& buffer, PacketView& packet, int timeoutMs) override;
  bool Gone() const override { return gone_.load(); }

  void BeginOpen(const std::string& name, bool notify);
  void RunOpen(const std::string& name);
  bool WaitUntilSettled();
  void JoinOpener();
  bool StartSession();
  void CloseDevice();
  void NoteGone();

  // With io_ held.
  bool SendFramed(const std::vector<uint8_t>& wire, uint32_t command, const uint8_t* payload,
                  size_t length, int timeoutMs);
  bool ReceiveAnswer(std::vector<uint8_t>& buffer, size_t& length, int timeoutMs, PacketView& view);
  bool ReadPacket(std::vector<uint8_t>& buffer, size_t& length, int timeoutMs);
  ReadStatus ReadTransfer(uint8_t* buffer, size_t capacity, int timeoutMs, size_t& received);
  void Drain();

  bool StartTransfer(TransferJob job, std::string first, std::string second,
                     const StowmasterMessageWindow* window, uint32_t itemId, uint64_t size);
  void RunTransfer(TransferJob job, const std::string& first, const std::string& second,
                   NoticeWindow window, uint32_t itemId, uint64_t size);
  void JoinWorker();

  std::unique_ptr<Transport> transport_;
  const EngineTimings timings_;

  mutable std::mutex state_;  // guards the fields below up to opener_
  std::condition_variable settled_;
  NoticeWindow deviceWindow_;
  bool hotplug_ = false;
  LinkState link_ = LinkState::kClosed;
  bool notifyWhenOpen_ = false;
  int openProblem_ = 0;
  bool removalPosted_ = false;
  std::string deviceName_;
  std::thread worker_;
  std::thread opener_;

  std::mutex io_;  // one transport operation at a time; guards the fields below
  std::vector<uint8_t> readBuffer_;
  Conversation conversation_;
  int replyMs_ = 0;  // for the program's reads: the time-out of the request it sent

  std::atomic<bool> gone_{false};
  std::atomic<bool> abortOpen_{false};
  std::atomic<bool> running_{false};
  TransferControl control_;
};

}  // namespace stowmaster::usb
