#pragma once
// The protocol engine behind the library's C functions: one receiver session over a transport,
// device notices to the program's window, and background file transfers on a worker thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FileTransfer.h"
#include "NoticeWindow.h"
#include "PacketLink.h"
#include "Transport.h"

namespace stowmaster::usb {

struct EngineTimings {
  LinkTimings link;
  int sessionCancels = 3;  // the first cancel after opening is often lost
};

class Engine final : public DeviceListener, private PacketLink {
 public:
  explicit Engine(std::unique_ptr<Transport> transport, EngineTimings timings = {});
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Forgets the window of an earlier session and stops its device notices.
  void InitDevice();
  bool StartPnpNotice(const StowmasterMessageWindow* window);
  bool DeviceArrival(const char* deviceName);
  bool DeviceRemoval(const char* deviceName);
  bool TryDeviceOpen();
  bool GetDeviceVidPid(uint32_t* vendorId, uint32_t* productId);
  bool GetDeviceVersion(uint16_t* version);

  bool CommandSend(uint32_t command, const uint8_t* payload, size_t length);
  bool WriteRaw(const uint8_t* data, size_t length);
  size_t Read(uint8_t* buffer, size_t maximum);

  bool StartUpload(const char* receiverPath, const char* localPath,
                   const StowmasterMessageWindow* window, uint32_t itemId);
  bool StartDownload(const char* localPath, const char* receiverPath,
                     const StowmasterMessageWindow* window, uint32_t itemId);
  bool CancelRunningTransfer();
  int Percent() const { return control_.percent.load(); }
  bool TransferRunning() const { return running_.load(); }
  bool IsOpen() const;

  void DeviceArrived(const std::string& name) override;
  void DeviceLeft(const std::string& name) override;

 private:
  using TransferJob = bool (*)(PacketLink&, const LinkTimings&, const std::string&,
                               const std::string&, TransferControl&);

  using PacketLink::Send;
  bool Send(uint32_t command, const uint8_t* payload, size_t length, int timeoutMs) override;
  bool Receive(std::vector<uint8_t>& buffer, PacketView& packet, int timeoutMs) override;
  bool Gone() const override { return gone_.load(); }

  bool OpenDevice(const std::string& name);
  void CloseDevice();
  void StartSession();
  void NoteGone();
  bool ReadPacket(std::vector<uint8_t>& buffer, size_t& length, int timeoutMs);
  bool StartTransfer(TransferJob job, std::string first, std::string second,
                     const StowmasterMessageWindow* window, uint32_t itemId);
  void RunTransfer(TransferJob job, const std::string& first, const std::string& second,
                   NoticeWindow window, uint32_t itemId);
  void JoinWorker();

  std::unique_ptr<Transport> transport_;
  const EngineTimings timings_;

  mutable std::mutex state_;  // guards the fields below up to worker_
  NoticeWindow deviceWindow_;
  bool hotplug_ = false;
  bool open_ = false;
  bool removalPosted_ = false;
  std::string deviceName_;
  std::thread worker_;

  std::mutex io_;  // one transport operation at a time
  std::vector<uint8_t> readBuffer_;
  std::atomic<bool> gone_{false};
  std::atomic<bool> running_{false};
  TransferControl control_;
};

}  // namespace stowmaster::usb
