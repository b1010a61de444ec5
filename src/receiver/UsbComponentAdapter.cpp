/*
 * Puts the receiver component behind the interface that the USB link works through. Requests go
 * straight down to the component, with its output parameters and bare paths turned into optionals
 * and "#:" paths on the way back. Events travel the other way: the component calls its event
 * slots, these pass to one shared handler, and the adapter reads link failures and the end of a
 * transfer from that handler. A component is therefore wired to its handler before the adapter
 * around both is handed out.
 */
#include "receiver/UsbComponentAdapter.h"

#include <optional>

#include "toolkit/LocalFiles.h"
#include "ui/MessagePanes.h"
#include "usb/EventHandler.h"
#include "usb/TopfieldReceiver.h"

namespace {

// Closes a search however the block that opened it is left.
class TOpenSearch {
 public:
  explicit TOpenSearch(TTopfieldReceiver& receiver) : receiver_(receiver) {}
  // Runs after a search that found nothing too, and when adding a name throws.
  ~TOpenSearch() { receiver_.FindClose(Rec); }
  // The same record has to go to FindFirst, FindNext and FindClose, so it lives here beside the
  // duty to close it.
  TTopfieldSearchRec Rec;

 private:
  TTopfieldReceiver& receiver_;
};

// The facade's view of the component. Holding the component keeps it alive; releasing the last
// holder from inside one of its events is safe, since the event's delivery holds it too.
class TUsbComponentAdapter final : public TUsbComponentOps {
 public:
  TUsbComponentAdapter(std::shared_ptr<TTopfieldReceiver> receiver,
                       std::shared_ptr<TEventHandler> handler)
      : receiver_(std::move(receiver)), handler_(std::move(handler)) {}

  bool LibraryLoaded() const override { return receiver_->LibraryLoaded(); }
  void StartDeviceNotification() override { receiver_->StartDeviceNotification(); }
  bool DirectoryExists(const std::string& path) override {
    return receiver_->DirectoryExists(path);
  }
  bool FileExists(const std::string& path) override { return receiver_->FileExists(path); }
  bool CreateDir(const std::string& path) override { return receiver_->CreateDir(path); }
  bool RemoveDir(const std::string& path) override { return receiver_->RemoveDir(path); }
  bool DeleteFile(const std::string& path) override { return receiver_->DeleteFile(path); }
  bool CopyFile(const std::string& source, const std::string& destination) override {
    return receiver_->CopyFile(source, destination);
  }
  int CopyPercent() override { return receiver_->CopyPercent(); }
  bool CancelCopy() override { return receiver_->CancelCopy(); }
  // No value means the component gave no figure, which keeps an unknown amount apart from a disk
  // with 0 bytes free.
  std::optional<uint64_t> FreeSpace() override {
    uint64_t bytes = 0;
    if (!receiver_->FreeSpace(bytes)) return std::nullopt;
    return bytes;
  }
  // The component's path lacks the "#:" that receiver paths carry in the run, so
  // "\ProgramFiles\a.tap" becomes "#:\ProgramFiles\a.tap". An empty path stays empty, since
  // callers take that to mean that no file was left.
  std::string LeftUnderTemporaryName() override {
    const std::string& path = receiver_->LeftUnderTemporaryName();
    return path.empty() ? path : "#:" + path;
  }
  bool AwaitingReturn() override { return receiver_->AwaitingReturn(); }
  int AttachedReceivers() override { return receiver_->AttachedReceivers(); }
  std::string AbandonCopyAwaitingReturn() override {
    const std::string path = receiver_->AbandonCopyAwaitingReturn();
    return path.empty() ? path : "#:" + path;
  }
  void ResetReceiver() override { receiver_->ResetReceiver(); }
  // Asked of the handler and not of the component, because the causes arrive as events.
  std::string TakeLinkFailure() override { return handler_->TakeLinkFailure(); }
  // There is one slot, so a second call replaces the function set before.
  void WhenTransferEnds(std::function<void(bool failed)> handler) override {
    handler_->OnTransferEnd = std::move(handler);
  }

  // An empty folder gives an empty list, while no value means that the listing failed. The
  // component's error code goes no further than this call.
  std::optional<std::vector<TListedEntry>> ListFolder(const std::string& folder) override {
    std::vector<TListedEntry> entries;
    uint32_t code = 0;
    if (!receiver_->ListFolder(folder, entries, code)) return std::nullopt;
    return entries;
  }
  void KnowDownloadSize(std::optional<uint64_t> size) override {
    receiver_->KnowDownloadSize(size);
  }
  void KnowUploadEntries(TEntryLookup known) override {
    receiver_->KnowUploadEntries(std::move(known));
  }

  // The limit is tested after each find: with a limit of 2 and three matches, the third is found
  // but not added. With 0 the search is still opened and closed, and the result is empty.
  std::vector<std::string> FindFiles(const std::string& pattern, std::size_t limit) override {
    std::vector<std::string> names;
    TOpenSearch search(*receiver_);
    for (uint32_t found = receiver_->FindFirst(pattern, 0, search.Rec);
         found == FindResult::kFound && names.size() < limit;
         found = receiver_->FindNext(search.Rec))
      names.push_back(search.Rec.Name);
    return names;
  }

 private:
  // Shared with the event slots, which hold the handler as well, so it is still there for an event
  // that comes after the adapter has gone.
  std::shared_ptr<TTopfieldReceiver> receiver_;
  std::shared_ptr<TEventHandler> handler_;
};

// Each slot captures its own share of the handler and takes the component as an argument.
// Capturing a shared pointer to the component instead would make it own itself through its slots,
// and it would never be released.
void WireEvents(TTopfieldReceiver& receiver, const std::shared_ptr<TEventHandler>& handler) {
  receiver.OnBeforeNotifyDevice = [handler](TTopfieldReceiver& s) {
    handler->HandleBeforeNotify(s);
  };
  receiver.OnTryNotifyDevice = [handler](TTopfieldReceiver& s) { handler->HandleTryNotify(s); };
  receiver.OnAfterNotifyDevice = [handler](TTopfieldReceiver& s) { handler->HandleAfterNotify(s); };
  receiver.OnAfterCopyFile = [handler](TTopfieldReceiver& s) { handler->HandleCopyFinished(s); };
  receiver.OnCopyFileFailed = [handler](TTopfieldReceiver& s) { handler->HandleCopyFailed(s); };
  receiver.OnDeviceAccessDenied = [handler](TTopfieldReceiver& s) {
    handler->HandleAccessDenied(s);
  };
  receiver.OnDeviceBusy = [handler](TTopfieldReceiver& s) { handler->HandleBusy(s); };
  receiver.OnDeviceRemoved = [handler](TTopfieldReceiver& s) { handler->HandleDeviceRemoved(s); };
  receiver.OnLockBypassed = [handler](TTopfieldReceiver& s, const std::string& path) {
    handler->HandleLockBypassed(s, path);
  };
  receiver.OnSeveralReceivers = [handler](TTopfieldReceiver& s, int count, int bus, int address) {
    handler->HandleSeveralReceivers(s, count, bus, address);
  };
  receiver.OnHandlerError = [handler](TTopfieldReceiver& s, const std::string& message) {
    handler->HandleError(s, message);
  };
}

}  // namespace

std::shared_ptr<TUsbComponentOps> MakeUsbComponent(std::shared_ptr<TTopfieldReceiver> receiver) {
  auto handler = std::make_shared<TEventHandler>();
  // The handler learns its component before any slot is filled, so no event reaches a handler that
  // does not know it yet.
  handler->Watch(receiver);
  WireEvents(*receiver, handler);
  auto link = std::make_shared<TUsbComponentAdapter>(receiver, handler);
  return link;
}

namespace {

// A package may carry the Windows program's own library under the chosen name. It is never
// opened, since no code of a package is run; the log says so, for the author who wonders.
void NotePackageLibraryLeftAlone(const TLinkSettings& settings) {
  // Folder and name are joined as they are, so the folder must end with its separator for the file
  // to be found.
  const std::string& name = settings.UsbLibraryName;
  if (!LocalFileExists(settings.PackageFolder + name)) return;
  AddLogLine("The package's own \"" + name +
             "\" was not loaded: Stowmaster uses only its installed USB library");
}

}  // namespace

// The note only writes to the log; whether the package holds such a file changes nothing in the
// component made next.
std::shared_ptr<TUsbComponentOps> MakeUsbComponent(const TLinkSettings& settings) {
  NotePackageLibraryLeftAlone(settings);
  return MakeUsbComponent(TTopfieldReceiver::Create());
}

// The function keeps no settings of its own: those in force are passed each time a component is
// made.
void InstallUsbComponent() {
  SetUsbComponentFactory([](const TLinkSettings& settings) { return MakeUsbComponent(settings); });
}
