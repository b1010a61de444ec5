#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "receiver/LinkContext.h"
#include "util/ListedEntry.h"

// What the receiver facade calls on the USB receiver component. Receiver paths are passed in
// the form the run writes them ("#:\ProgramFiles\Sub"); the component also takes them without
// the root marker. Any operation may raise; the facade catches it.
class TUsbComponentOps {
 public:
  virtual ~TUsbComponentOps() = default;

  // The USB access library was loaded when the component was made.
  virtual bool LibraryLoaded() const = 0;
  // Begins watching for the receiver; raises when the library is missing or watching has
  // already begun.
  virtual void StartDeviceNotification() = 0;

  virtual bool DirectoryExists(const std::string& path) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  // False on any failure; these two never raise.
  virtual bool CreateDir(const std::string& path) = 0;
  virtual bool RemoveDir(const std::string& path) = 0;
  // True when the receiver confirmed the delete.
  virtual bool DeleteFile(const std::string& path) = 0;
  // Starts a background transfer; exactly one path is a receiver path, the other a local path
  // ready for the system. Its end is reported later by the copy events, to the handler given to
  // WhenTransferEnds.
  virtual bool CopyFile(const std::string& source, const std::string& destination) = 0;
  // Percent done of the transfer under way.
  virtual int CopyPercent() = 0;
  // Stops the copy under way; its end comes as a failure. False when nothing was stopped.
  virtual bool CancelCopy() { return false; }
  // The receiver's free space in bytes; nothing when it reports none.
  virtual std::optional<uint64_t> FreeSpace() { return std::nullopt; }
  // Where the last upload left its whole new file when it could not put it in the target's place
  // ("#:\ProgramFiles\A.tap.q7Rk2Z.~sm"); empty otherwise.
  virtual std::string LeftUnderTemporaryName() { return {}; }
  // How many receivers are attached now; -1 when the link cannot tell.
  virtual int AttachedReceivers() { return -1; }
  // True while a copy up waits for a receiver that restarted while its new file was being put
  // in place.
  virtual bool AwaitingReturn() { return false; }
  // Ends such a copy at once, failed; where its new file was left ("#:\ProgramFiles\A.tap.~sm"),
  // empty when no copy waited.
  virtual std::string AbandonCopyAwaitingReturn() { return {}; }
  virtual void ResetReceiver() = 0;
  // What broke the link since the last call, as a line for the user (the receiver went away);
  // empty when nothing did. Each cause is handed out once.
  virtual std::string TakeLinkFailure() { return {}; }
  // Told when a background transfer ends, failed or not.
  virtual void WhenTransferEnds(std::function<void(bool failed)> /*handler*/) {}

  // The names of the plain files (no folders, hidden or system entries) that match the pattern
  // of the path's last part, as #:\ProgramFiles\*.tap, in the receiver's order, at most limit
  // of them: the component's FindFirst and FindNext with attributes 0, closed after use.
  virtual std::vector<std::string> FindFiles(const std::string& pattern, std::size_t limit) = 0;

  // Every entry of a receiver folder (#:\ProgramFiles\Sub\), folders, ".." and hidden entries
  // included, in the receiver's order; nothing when it cannot be listed or the link does not
  // list folders.
  virtual std::optional<std::vector<TListedEntry>> ListFolder(const std::string& /*folder*/) {
    return std::nullopt;
  }
  // What the next CopyFile, when it is an upload, may take as known about the names in its
  // folder, for that one call.
  virtual void KnowUploadEntries(TEntryLookup /*known*/) {}
  // The size of the file the next CopyFile, when it is a download, fetches, as a listing showed
  // it; nothing when unknown. For that one call.
  virtual void KnowDownloadSize(std::optional<uint64_t> /*size*/) {}
};

// Makes the USB receiver component with its event handler, wires the component's events to the
// handler; the result holds both. Installed by UsbComponentAdapter;
// a factory that raises has made nothing that outlives the call.
using TUsbComponentFactory = std::function<std::shared_ptr<TUsbComponentOps>(const TLinkSettings&)>;
void SetUsbComponentFactory(TUsbComponentFactory factory);
// The factory installed; empty when none is.
const TUsbComponentFactory& UsbComponentFactory();

// The component of the picked link while it is a USB link that holds one; null before
// CreateToppyLink, after CloseToppyLink and while another link is picked. The link holds it.
TUsbComponentOps* RunUsbComponent();
// Releases the component of the picked USB link, and its event handler.
void ReleaseUsbComponent();
