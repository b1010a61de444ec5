#pragma once
// TTopfieldReceiver: the receiver over direct USB, through the USB access library.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "stowmaster_usb_protocol.h"
#include "toolkit/Timer.h"
#include "usb/MessageWindow.h"
#include "usb/PvrError.h"
#include "usb/SearchRec.h"
#include "usb/UsbLibrary.h"
#include "util/ListedEntry.h"
#include "util/ReplacingUpload.h"

// Result codes of the exchanges.
namespace ExchangeCode {
constexpr uint32_t kSuccess = 0;
constexpr uint32_t kNotConnected = 0xFFFFFF;
constexpr uint32_t kFaultBase = 0xF0000;
constexpr uint32_t kNotSent = 0xF0004;
constexpr uint32_t kPathTooLong = 161;
}  // namespace ExchangeCode

// Why a reply packet cannot be used.
namespace ReplyFault {
constexpr int kNone = 0;
constexpr int kCheck = 1;
constexpr int kCommand = 3;
constexpr int kNothingRead = 4;
constexpr int kLength = 5;
}  // namespace ReplyFault

// Command codes of the exchanges, the protocol's own, under the names the component gives the
// replies and requests it sends.
namespace UsbCommand {
using enum stowmaster::protocol::Command;
constexpr uint32_t kReplyOk = kSuccess;
constexpr uint32_t kResetRequest = kReset;
constexpr uint32_t kTurboRequest = kTurbo;
}  // namespace UsbCommand

// Item ids of the command notices the component sends its own window, and of transfer ends.
namespace WindowItem {
constexpr uintptr_t kConnect = 3000;
constexpr uintptr_t kDisconnect = 3001;
constexpr uintptr_t kFileSend = 4000;
constexpr uintptr_t kFileReceive = 4001;
}  // namespace WindowItem

constexpr uint32_t kWmTimer = 0x0113;
// The component's own steps of settling a replacement that a restart of the receiver cut.
constexpr uint32_t kWmHealing = 0x0401;

// 0 for no fault, else 0xF0000 + fault.
uint32_t ReceiverErrorCode(int fault);

// The receiver component. Lives on the event loop's thread: every call, every event and the
// delivery of the library's notices happen there. Made with Create, so that a notice being
// handled keeps the component alive until its handler has returned.
class TTopfieldReceiver : public std::enable_shared_from_this<TTopfieldReceiver> {
 public:
  using TNotifyEvent = std::function<void(TTopfieldReceiver& sender)>;
  using TErrorEvent = std::function<void(TTopfieldReceiver& sender, const std::string& message)>;
  using TReceiversEvent =
      std::function<void(TTopfieldReceiver& sender, int count, int bus, int address)>;

  // Works through the library of the next USB link (TUsbLibrary::LoadSelected).
  static std::shared_ptr<TTopfieldReceiver> Create();
  // Works through the given library (tests build one of their own).
  static std::shared_ptr<TTopfieldReceiver> Create(std::shared_ptr<const TUsbLibrary> library);
  ~TTopfieldReceiver();
  TTopfieldReceiver(const TTopfieldReceiver&) = delete;
  TTopfieldReceiver& operator=(const TTopfieldReceiver&) = delete;

  // Library and lifecycle.
  bool LibraryLoaded() const { return library_->Loaded(); }
  const TUsbLibrary& Library() const { return *library_; }
  void StartDeviceNotification();
  bool Connected() const { return connected_; }
  bool PollTimerRunning() const { return pollTimer_.Enabled(); }
  uint32_t VendorId() const { return vendorId_; }
  uint32_t ProductId() const { return productId_; }
  uint16_t DeviceVersion() const { return deviceVersion_; }
  bool TransferRunning() const { return transferRunning_; }
  // The window procedure; also reached by the library's notices.
  void WindowProc(TWindowMessage& message);

  // Packet exchange.
  bool ReadReply(const uint8_t* buffer, uint32_t count, uint32_t& command, int& fault,
                 const uint8_t*& payload, uint32_t& payloadLength) const;
  bool RequestListing(const std::string& folder, const std::string& pattern, uint32_t excludeAttr,
                      std::shared_ptr<TListing>& listing, uint32_t& code);
  bool RequestMakeDir(const std::string& path, uint32_t& code);
  bool RequestDelete(const std::string& path, uint32_t& code);
  // The disk's size and free space in KiB.
  bool RequestDiskSize(uint32_t& totalKiB, uint32_t& freeKiB, uint32_t& code);
  // refused is true when the receiver answered FAIL: it will not rename.
  bool RequestRename(const std::string& from, const std::string& to, uint32_t& code, bool& refused);
  void ResetReceiver();
  bool TurboMode() const { return turboMode_; }
  void SetTurboMode(bool on);
  uint8_t AttemptRetry() const { return attemptRetry_; }
  void SetAttemptRetry(uint8_t count);
  bool ReadDeviceIds(uint32_t& vendorId, uint32_t& productId);
  bool ReadDeviceVersion(uint16_t& version);

  // Directory search.
  std::string ToInternalPath(const std::string& path) const;
  uint32_t FindFirst(const std::string& path, uint32_t attr, TTopfieldSearchRec& rec);
  uint32_t FindNext(TTopfieldSearchRec& rec);
  void FindClose(TTopfieldSearchRec& rec);
  // The whole listing of a folder, in the receiver's order, each entry with the name, the
  // attribute bits, the time stamp and the size the search reads from it; retried as a search is.
  // False, with the listing's code, when it could not be listed.
  bool ListFolder(const std::string& folder, std::vector<TListedEntry>& entries, uint32_t& code);

  // File operations.
  bool DirectoryExists(const std::string& path);
  bool FileExists(const std::string& path);
  void MkDir(const std::string& path);
  bool CreateDir(const std::string& path);
  void RmDir(const std::string& path);
  bool RemoveDir(const std::string& path);
  bool DeleteFile(const std::string& path);
  bool CopyFile(const std::string& source, const std::string& dest);
  // What the next CopyFile, when it uploads, may take as known about the names in its folder;
  // it holds for that one call only.
  void KnowUploadEntries(TEntryLookup known) { knownEntries_ = std::move(known); }
  // The size the next CopyFile, when it downloads, may take as the file's; for that one call.
  void KnowDownloadSize(std::optional<uint64_t> size) { knownSize_ = size; }
  int CopyPercent() const;
  // Stops the transfer under way (the library cancels it on the receiver and switches turbo
  // off); its end notice then reports a failure. False when none runs.
  bool CancelCopy();
  // The free space the receiver reports, in bytes, retried as a listing is; false when it
  // reports none.
  bool FreeSpace(uint64_t& bytes);
  // The internal path under which the last upload left its whole new file because it could not
  // put it in the target's place (the link was cut after the old file was deleted, or the plain
  // upload after a refused rename failed); empty when it did not.
  const std::string& LeftUnderTemporaryName() const { return leftBehind_; }
  // True while an upload's complete new file waits under its temporary name for a receiver
  // that restarted during the replacement; the copy is still running then.
  bool AwaitingReturn() const;
  // Ends such a copy at once, failed (the user aborts, the program is told to end). Returns the
  // internal path where the new file was left, and forgets it; empty when no copy waited.
  std::string AbandonCopyAwaitingReturn();
  // How many receivers are attached now; -1 when the library cannot tell.
  int AttachedReceivers() const;
  bool FolderExists(const std::string& path);
  bool DirectoryIsEmpty(const std::string& path);
  bool GetFileInfo(const std::string& path, TTopfieldFileInfo& info);

  // Events; an unset one does nothing.
  TNotifyEvent OnBeforeNotifyDevice;
  TNotifyEvent OnTryNotifyDevice;
  TNotifyEvent OnAfterNotifyDevice;
  TNotifyEvent OnDeviceRemoved;
  TNotifyEvent OnBeforeCopyFile;
  TNotifyEvent OnAfterCopyFile;
  TNotifyEvent OnCopyFileFailed;
  // A receiver is plugged in but the system does not let this user open it. Raised when device
  // notification finds it so, and at every poll that does.
  TNotifyEvent OnDeviceAccessDenied;
  // Likewise for a receiver that another program has claimed.
  TNotifyEvent OnDeviceBusy;
  // An error raised while a window message was handled; it does not reach whoever caused the
  // message.
  TErrorEvent OnHandlerError;
  // The field's shared lock cannot be used (its path, given, is no plain file): the receiver is
  // driven without it. Raised once, when a receiver is first accepted.
  TErrorEvent OnLockBypassed;
  // More than one receiver is attached: count, and the bus and address of the one in use.
  // Raised once, when a receiver is accepted and others are seen beside it.
  TReceiversEvent OnSeveralReceivers;

  // Tells whether a receiver is attached that this user may not open; polling asks it when the
  // library cannot open one. Tests replace it.
  std::function<bool()> ReceiverAccessDenied;

 private:
  explicit TTopfieldReceiver(std::shared_ptr<const TUsbLibrary> library);

  class TExchange;
  // Tries while connected until an attempt succeeds, at most AttemptRetry + 1 times.
  bool WithRetry(const std::function<bool()>& attempt);
  bool SendAndReadShort(uint32_t command, const std::vector<uint8_t>& payload, uint32_t& code);
  // A request answered by one short packet of any command; false, with the code, when none
  // usable came.
  bool SendAndReadPacket(uint32_t command, const std::vector<uint8_t>& payload, uint32_t& reply,
                         std::vector<uint8_t>& replyPayload, uint32_t& code);
  uint32_t FindMatch(TTopfieldSearchRec& rec, std::size_t from);
  void FillRecord(TTopfieldSearchRec& rec, const TListing& listing, std::size_t index,
                  const std::string& name, uint32_t bits);
  struct TSplitPath;
  TSplitPath Split(const std::string& path, bool dropTrailing) const;

  bool OpenPresentReceiver();
  void ReportOpenProblem();
  // Retries a request whose effect shows in its folder's listing; see ReceiverRetry.cpp.
  // acrossRestart: a receiver that left when the answer was lost is waited for, and the listing
  // taken once it is back (never from inside a notice).
  bool WithCheckedRetry(const std::function<bool()>& attempt,
                        const std::function<bool()>& outcomeListed, bool acrossRestart = false);
  bool StillThereOrBack();
  enum class TPresence { kPresent, kAbsent, kUnknown };
  TPresence Presence(const std::string& path, bool folder);

  void Raise(const TNotifyEvent& event);
  void SendCommand(uintptr_t itemId);
  void OnDeviceChange(TWindowMessage& message);
  void OnCommand(TWindowMessage& message);
  void OnTimer(TWindowMessage& message);
  void ConnectRequest(TWindowMessage& message);
  void DisconnectNotice(TWindowMessage& message);
  void NoteLockBypassed();
  void NoteSeveralReceivers();
  void TransferEnd(TWindowMessage& message);
  void StartPollTimer();
  void StopPollTimer();
  void TakeTransferLocks();
  void ReleaseTransferLocks();
  void EndTransferCutOff();

  // An upload that replaces its target only once the whole file arrived: the one replacement
  // policy over the component's operations (ReplaceSteps.cpp).
  class TReplaceSteps final : public TReplaceOps {
   public:
    explicit TReplaceSteps(TTopfieldReceiver& receiver) : receiver_(receiver) {}
    TLooked Look(const std::string& path) override;
    TAnswer DeleteOld(const std::string& path) override;
    bool DeleteBeforeWrite(const std::string& path) override;
    TAnswer Rename(const std::string& from, const std::string& to) override;
    void DropTemporary(const std::string& path) override { receiver_.DropTemporary(path); }
    bool Connected() override { return receiver_.connected_; }

   private:
    TTopfieldReceiver& receiver_;
  };
  struct TUpload {
    TUpload(TTopfieldReceiver& receiver, std::string source);
    TReplaceSteps Steps;
    std::string Source;
    TReplacingUpload Policy;
  };
  enum class TUploadEnd { kSucceeded, kFailed, kRunning };
  std::string PrepareUpload(const std::string& receiverPath, const std::string& source,
                            const TEntryLookup& known);
  bool StartSend(const std::string& receiverPath, const std::string& source);
  TUploadEnd EndUpload(bool transferred);
  bool HoldsEntry(const std::string& path, bool& present, bool& isFolder);
  void DropTemporary(const std::string& path);

  // Settling a replacement that a restart cut (ReceiverRestartHeal.cpp).
  struct THealing {
    std::unique_ptr<TUpload> Upload;
    uint64_t Size = 0;            // of the new file
    bool AwaitingReturn = false;  // the receiver left and has not been accepted again
    int ExtraWaitMs = 0;          // waited past the deadline for a return under way
    TTimer Deadline;
  };
  void BeginHealing(std::unique_ptr<TUpload> upload);
  void HealingReceiverLeft();
  void HealingReceiverBack();
  void OnHealing(TWindowMessage& message);
  bool SettleReplacement();
  bool ReturnUnderWay();
  void FinishHealing(bool healed);

  std::shared_ptr<const TUsbLibrary> library_;
  bool notificationStarted_ = false;
  bool connected_ = false;
  bool accepted_ = false;  // the identity was read at the last connect
  bool lockBypassNoted_ = false;
  bool severalNoted_ = false;
  bool holdRemoval_ = false;  // a checked retry waits for the receiver's return
  bool removalHeld_ = false;
  int pollInterval_ = 1000;
  uint32_t vendorId_ = 0;
  uint32_t productId_ = 0;
  uint16_t deviceVersion_ = 0;
  bool transferRunning_ = false;
  bool transferLocksHeld_ = false;
  // The last request was sent, but no usable reply to it came: it may have been carried out.
  bool answerLost_ = false;
  bool turboMode_ = false;
  uint8_t attemptRetry_ = 3;
  std::string currentFolder_ = "\\";
  char driveChar_ = '#';
  std::unique_ptr<TUpload> replacement_;  // set while an upload to a temporary name runs
  std::unique_ptr<THealing> healing_;     // set while a cut replacement waits to settle
  std::string leftBehind_;
  TEntryLookup knownEntries_;
  std::optional<uint64_t> knownSize_;

  std::recursive_mutex exchangeLock_;
  std::recursive_mutex deleteLock_;
  std::recursive_mutex currentFolderLock_;
  std::recursive_mutex transferLock_;
  TTimer pollTimer_;
  std::unique_ptr<TMessageWindow> window_;
};
