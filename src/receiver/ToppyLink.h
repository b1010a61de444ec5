#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "receiver/CommsMode.h"
#include "receiver/CopyEnd.h"
#include "receiver/LinkContext.h"

class TFtpClient;

// How the connection check goes on over a link once the link's first look passed: the run opens
// the link, then asks for a folder that every receiver has. Only a real answer proves that the
// receiver is there.
struct TCommsCheck {
  // False: the link answers the check without being opened (the demonstration).
  bool Opens = true;
  // Said, forced, after the cause, when the opening fails; empty when the check goes on anyway.
  std::string OpenFailed;
  // Said once the opening succeeded; empty for nothing.
  std::string Opened;
  // The folder asked for, and what is said, forced, for seconds, when it is not found; with
  // SayCause the cause comes first, and a help line, when there is one, after.
  std::string Probe;
  std::string NotFound;
  double NotFoundSeconds = 5;
  bool SayCause = false;
  std::string NotFoundHelp;
};

class TListingRules;

// One way to the receiver. Three stand side by side: the demonstration, which reaches nothing;
// direct USB, over the receiver component and the USB access library; and FTP. The connection
// set-up picks one (PickToppyLink), handing it the settings and the run's context; the link
// holds its own objects (the component, the FTP session) for as long as it lives. The facade in
// ReceiverFacade.h is the only caller, and it shields every call: any of these may raise. A link
// calls nothing of the facade. Receiver paths come as the run writes them
// ("#:\ProgramFiles\Sub"); local paths ready for the system.
class TToppyLink {
 public:
  virtual ~TToppyLink() = default;

  // Makes the link's objects; false when they cannot be made, and when it raises, the run says
  // CreateFailure.
  virtual bool Create() = 0;
  virtual std::string CreateFailure() const { return "Create exception failure"; }
  // Opens the connection; the answer is the link's own.
  virtual bool Open() = 0;
  // The link's own first look of the connection check, with its lines; the rest of the check
  // (TCommsCheck) is the run's. Nothing when the check has failed already.
  virtual std::optional<TCommsCheck> BeginCheck() = 0;
  // Closes the connection; the answer is the link's own.
  virtual bool Close() = 0;
  // Keeps an idle connection from timing out.
  virtual void KeepAlive() = 0;

  // The link can still reach its component: false once a USB link's component is released,
  // when every operation gives false.
  virtual bool Reachable() const { return true; }

  // How the link lists a folder and reads a name in the listing, for the listings a statement
  // holds (HeldSearch.h); null for a link that lists nothing.
  virtual TListingRules* ListingRules() { return nullptr; }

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

  // How a firmware file reaches the receiver over the link: not at all (the demonstration); by
  // the user's loader program, which needs the receiver to itself (direct USB); or sent to the
  // receiver's own loader (FTP), through LoadFirmware once ReadyForFirmware has run.
  enum class TFirmwareWay { kNone, kLoaderProgram, kSent };
  virtual TFirmwareWay FirmwareWay() const { return TFirmwareWay::kNone; }
  virtual void ReadyForFirmware() {}
  // Sends the firmware file: source reads it (a path of the opened file), while path, as
  // written, gives its name. True when the receiver took it.
  virtual bool LoadFirmware(const std::string& /*source*/, const std::string& /*path*/) {
    return false;
  }
  // How many receivers are attached now; -1 when the link cannot tell.
  virtual int AttachedReceivers() { return -1; }
  // Ends at once, failed, a copy up that waits for a receiver that restarted while its new file
  // was put in place; where its new file was left, empty when no copy waited.
  virtual std::string AbandonCopyAwaitingReturn() { return {}; }

  // Within one statement the link may use again what the receiver told it; at its end all that
  // is forgotten.
  virtual void BeginStatement() {}
  virtual void EndStatement() {}
};

// Makes the link of the mode for the rest of the run, the one before it released first. The
// FTP link works through the client given (the window's; null when there is none).
void PickToppyLink(CommsMode mode, const TLinkSettings& settings, TLinkContext& context,
                   TFtpClient* ftpClient);
// The picked link; the demonstration before any is picked.
TToppyLink& ActiveToppyLink();

std::unique_ptr<TToppyLink> MakeDemoLink();
std::unique_ptr<TToppyLink> MakeUsbReceiverLink(const TLinkSettings& settings,
                                                TLinkContext& context);
std::unique_ptr<TToppyLink> MakeFtpReceiverLink(const TLinkSettings& settings,
                                                TLinkContext& context, TFtpClient* client);
