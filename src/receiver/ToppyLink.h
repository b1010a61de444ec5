#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "receiver/CommsMode.h"
#include "receiver/CopyEnd.h"

// One way to the receiver. Three stand side by side: the demonstration, which reaches nothing;
// direct USB, over the receiver component and the USB access library; and FTP. The connection
// set-up picks one (PickToppyLink); the facade in ReceiverLink.h is the only caller, and it
// shields every call: any of these may raise. Receiver paths come as the run writes them
// ("#:\ProgramFiles\Sub"); local paths ready for the system.
class TToppyLink {
 public:
  virtual ~TToppyLink() = default;

  // Makes the link's objects; false when they cannot be made.
  virtual bool Create() = 0;
  // Opens the connection; the answer is the link's own.
  virtual bool Open() = 0;
  // The connection check with its messages; true when the receiver answers.
  virtual bool Check() = 0;
  // Closes the connection; the answer is the link's own.
  virtual bool Close() = 0;
  // Keeps an idle connection from timing out.
  virtual void KeepAlive() = 0;

  // The link can still reach its component: false once a USB link's component is released,
  // when every operation gives false.
  virtual bool Reachable() const { return true; }

  virtual bool FolderExists(const std::string& path) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  // The plain files that match the last part of the pattern, at most limit of them.
  virtual std::vector<std::string> List(const std::string& pattern, std::size_t limit) = 0;
  virtual bool MakeFolder(const std::string& path) = 0;
  virtual bool RemoveFolder(const std::string& path) = 0;
  virtual bool Delete(const std::string& path) = 0;
  // Copies up or down: exactly one of the paths is a receiver path. The copy's end is the run's
  // CopyFinished (and CopyFailed), set by the link when it is over.
  virtual bool Copy(const std::string& source, const std::string& destination) = 0;
  // Whether the link copies to or from the local end of a copy (before it is opened): over FTP
  // a "#" anywhere in it refuses the copy.
  virtual bool TakesLocalPath(const TCopyEnd&) const { return true; }
  // Stops the copy under way, which then ends as failed; false when nothing was stopped (a link
  // whose copy is over when its call returns has nothing to stop).
  virtual bool CancelCopy() { return false; }
  // Percent done of the copy under way.
  virtual int CopyProgress() = 0;
  // The copy wait blocks between two looks at the percentage until an event or a poll tick;
  // otherwise it waits inside CopyProgress or not at all.
  virtual bool PollsCopyProgress() const { return false; }
  virtual std::optional<uint64_t> FreeSpace() { return std::nullopt; }
  // Where the last copy up left its whole new file when it could not put it in the target's place.
  virtual std::string LeftUnderTemporaryName() { return {}; }
  // What broke the link or refused the work since the last call, as a line for the user (a
  // lost connection, a full disk, denied access); empty when nothing did. Each cause is
  // handed out once.
  virtual std::string TakeLinkFailure() { return {}; }
  virtual void Restart() = 0;
  virtual void HandOverFirmware(const std::string& firmwarePath) = 0;
};

// Picks the link of the mode for the rest of the run.
void PickToppyLink(CommsMode mode);
// The picked link; the demonstration before any is picked.
TToppyLink& ActiveToppyLink();

std::unique_ptr<TToppyLink> MakeDemoLink();
std::unique_ptr<TToppyLink> MakeUsbReceiverLink();
std::unique_ptr<TToppyLink> MakeFtpReceiverLink();
