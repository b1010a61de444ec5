#pragma once
// The receiver's side of the protocol: requests in, replies out, file transfers and listings as
// the state between them. Rules broken towards the receiver are noted as violations.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Quirk.h"
#include "ReceiverDisk.h"
#include "WireBytes.h"

namespace fakeusb {

namespace command {
constexpr uint32_t kFail = 0x0001, kSuccess = 0x0002, kCancel = 0x0003;
constexpr uint32_t kReady = 0x0100, kReset = 0x0101, kTurbo = 0x0102;
constexpr uint32_t kDiskSize = 0x1000, kDiskSizeReply = 0x1001, kList = 0x1002;
constexpr uint32_t kEntries = 0x1003, kListEnd = 0x1004, kDelete = 0x1005, kRename = 0x1006;
constexpr uint32_t kMakeFolder = 0x1007, kTransfer = 0x1008, kFileStart = 0x1009;
constexpr uint32_t kFileData = 0x100A, kFileEnd = 0x100B;
}  // namespace command

// A reply and how long the receiver takes before it is sent.
struct Outgoing {
  Packet packet;
  double delaySeconds = 0;
  bool spoilCheck = false;
  bool spoilLength = false;
};

class ReceiverProtocol {
 public:
  using Violation = std::function<void(const std::string&)>;
  ReceiverProtocol(ReceiverDisk& disk, Violation violation)
      : disk_(disk), violation_(std::move(violation)) {}

  void SetQuirk(Quirk quirk);
  std::vector<Outgoing> Handle(const Packet& request);
  // A request whose check value was wrong.
  std::vector<Outgoing> RefuseBadCheck();
  // The receiver was unplugged or restarted: no transfer, no turbo.
  void Restart();

  bool Turbo() const { return turbo_; }
  bool InTransfer() const { return state_ != State::kIdle && state_ != State::kListing; }
  bool InUploadData() const { return state_ == State::kUploadData; }
  // Set once the first listing has been asked for (a stall on IN follows it).
  bool TakeListingAsked();

 private:
  enum class State {
    kIdle,
    kUploadStart,
    kUploadData,
    kDownloadStart,
    kDownloadData,
    kDownloadEnd,
    kListing,
  };

  std::vector<Outgoing> HandleIdle(const Packet& request);
  std::vector<Outgoing> HandleUpload(const Packet& request);
  std::vector<Outgoing> HandleAcknowledged(const Packet& request);
  std::vector<Outgoing> Listing(const Packet& request);
  std::vector<Outgoing> NextListingPacket();
  std::vector<Outgoing> Transfer(const Packet& request);
  std::vector<Outgoing> NextDownloadPacket();
  std::vector<Outgoing> Rename(const Packet& request);
  std::vector<Outgoing> MakeFolder(const Packet& request);
  std::vector<Outgoing> UploadData(const Packet& request);
  std::vector<Outgoing> Success();
  std::vector<Outgoing> Fail(uint32_t error);
  void Violate(const std::string& text) { violation_(text); }

  ReceiverDisk& disk_;
  Violation violation_;
  Quirk quirk_ = Quirk::kNone;
  State state_ = State::kIdle;
  bool turbo_ = false;
  std::string path_;
  uint64_t offset_ = 0;
  uint64_t size_ = 0;
  std::vector<std::vector<uint8_t>> pendingEntries_;
  bool listingAsked_ = false;
  bool firstListingReply_ = true;
  bool firstDataPacket_ = true;
  bool firstCancel_ = true;
  bool firstDiskSize_ = true;
};

}  // namespace fakeusb
