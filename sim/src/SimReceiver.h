#pragma once
// The receiver side of the USB protocol, answering each packet the host sends the way a receiver
// does, over a SimDisk. Replies queue up until the host reads them.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "DirEntry.h"
#include "Packet.h"
#include "SimDisk.h"
#include "SimFault.h"

namespace stowmaster::sim {

class SimReceiver {
 public:
  explicit SimReceiver(SimDisk disk = {}) : disk_(std::move(disk)) {}
  ~SimReceiver() { EndTransfer(); }
  SimReceiver(const SimReceiver&) = delete;
  SimReceiver& operator=(const SimReceiver&) = delete;

  void SetDisk(SimDisk disk);
  const SimDisk& Disk() const { return disk_; }
  void SetFault(SimFault fault) { fault_ = fault; }
  SimFault Fault() const { return fault_; }

  // Handles one transfer of wire bytes from the host.
  void HandleTransfer(const uint8_t* wire, size_t length);
  // The next reply in wire form; false when the receiver has nothing to send.
  bool TakeReply(std::vector<uint8_t>& wire);
  // Forgets the running exchange and pending replies, as a receiver that was switched off.
  void PowerCycle();
  // True once the fault "remove-during-transfer" wants the receiver unplugged now.
  bool TakeUnplugRequest();

  bool Turbo() const { return turbo_; }
  int Resets() const { return resets_; }

 private:
  enum class Mode { kIdle, kListing, kUploadStart, kUploading, kDownloadStart, kDownloading };

  void Dispatch(const usb::PacketView& packet);
  void Reply(uint32_t command, const uint8_t* payload = nullptr, size_t length = 0);
  void ReplyFail(uint32_t code);
  void OnAcknowledge();
  void OnList(const usb::PacketView& packet);
  void OnDelete(const usb::PacketView& packet);
  void OnMakeDir(const usb::PacketView& packet);
  void OnRename(const usb::PacketView& packet);
  bool TakeCountedPath(const uint8_t*& at, size_t& left, std::filesystem::path& local);
  bool RoomFor(size_t length) const;
  void OnDiskSize();
  void OnTurbo(const usb::PacketView& packet);
  void OnTransferRequest(const usb::PacketView& packet);
  void OnFileStart(const usb::PacketView& packet);
  void OnFileData(const usb::PacketView& packet);
  void OnFileEnd();
  void SendNextListing();
  void SendNextChunk();
  void EndTransfer();
  bool ResolvePath(const std::string& path, std::filesystem::path& local);

  SimDisk disk_;
  SimFault fault_ = SimFault::kNone;
  std::deque<std::vector<uint8_t>> replies_;
  Mode mode_ = Mode::kIdle;
  bool turbo_ = false;
  int resets_ = 0;
  bool unplugRequested_ = false;
  bool dataSeen_ = false;

  std::vector<usb::DirEntry> listing_;
  size_t listingNext_ = 0;
  std::FILE* file_ = nullptr;
  uint64_t fileSize_ = 0;
  uint64_t offset_ = 0;
};

}  // namespace stowmaster::sim
