/*
 * Acts as the receiver's disk on top of a local folder. Most operations record their call, raise
 * if Throws is set, and then work on the path that OnDisk maps into the folder. CopyFile finishes
 * its work within the call but reports the outcome through the loop, so a caller must let the loop
 * run before ReceiverRun.CopyFinished and CopyFailed tell the result.
 */
#include "FakeUsbComponent.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "app/RunState.h"
#include "toolkit/EventLoop.h"
#include "toolkit/LocalFiles.h"
#include "util/Wildcard.h"

namespace fs = std::filesystem;

namespace {
bool WriteInto(const std::string& handed, const fs::path& from) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(handed, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  // A source that could not be opened shows in the state of in. The flush pushes buffered data out
  // first, so that a late write error counts as well.
  return in && out.flush().good();
}

void PostEndNotice(bool failed) {
  // Both flags change within one loop event, so code that sees CopyFinished set also sees the
  // matching CopyFailed.
  Loop().Post([failed] {
    ReceiverRun.CopyFailed = failed;
    ReceiverRun.CopyFinished = true;
  });
}
}  // namespace

void TFakeUsbComponent::Record(const std::string& call) {
  // Recorded before raising, so Calls includes the operation that failed.
  Calls.push_back(call);
  if (Throws) throw std::runtime_error("USB exchange failed");
}

fs::path TFakeUsbComponent::OnDisk(const std::string& receiverPath) const {
  std::string rest = receiverPath.rfind("#:", 0) == 0 ? receiverPath.substr(2) : receiverPath;
  // Leading separators have to go as well: joining root_ with an absolute path would discard root_
  // and reach the real disk.
  std::replace(rest.begin(), rest.end(), '\\', '/');
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  return root_ / rest;
}

bool TFakeUsbComponent::LibraryLoaded() const {
  return Loaded;
}

void TFakeUsbComponent::StartDeviceNotification() {
  Record("StartDeviceNotification");
  if (watching_) throw std::runtime_error("Device notification is already started.");
  watching_ = true;
}

bool TFakeUsbComponent::DirectoryExists(const std::string& path) {
  Record("DirectoryExists " + path);
  return fs::is_directory(OnDisk(path));
}

bool TFakeUsbComponent::FileExists(const std::string& path) {
  Record("FileExists " + path);
  return fs::is_regular_file(OnDisk(path));
}

bool TFakeUsbComponent::CreateDir(const std::string& path) {
  Record("CreateDir " + path);
  std::error_code error;
  // False for a folder that exists and for one whose parent is missing; the error code keeps the
  // latter from throwing.
  return fs::create_directory(OnDisk(path), error);
}

bool TFakeUsbComponent::RemoveDir(const std::string& path) {
  Record("RemoveDir " + path);
  const fs::path folder = OnDisk(path);
  std::error_code error;
  // The folder test comes first because is_empty throws on a missing path.
  return fs::is_directory(folder) && fs::is_empty(folder) && fs::remove(folder, error);
}

bool TFakeUsbComponent::DeleteFile(const std::string& path) {
  Record("DeleteFile " + path);
  std::error_code error;
  return fs::is_regular_file(OnDisk(path)) && fs::remove(OnDisk(path), error);
}

bool TFakeUsbComponent::CopyFile(const std::string& source, const std::string& destination) {
  Record("CopyFile " + source + " -> " + destination);
  // No end notice is posted for a refused start, so a caller must not wait for one.
  if (RefuseStart) return false;
  // The direction follows from the source, which must not be empty: a leading "#" means the
  // receiver, hence a download.
  const bool download = source.front() == '#';
  if (FailTransfer || (download && LocalDiskFull)) {
    if (!LocalDiskFull)
      std::ofstream(download ? fs::path(destination) : OnDisk(destination)) << "half a fi";
    // The start itself succeeded, so the call returns true and the failure arrives with the
    // notice.
    PostEndNotice(true);
    return true;
  }
  // A download writes into the file it is handed, as the library does.
  const bool done = download ? WriteInto(destination, OnDisk(source))
                             : CopyLocalFile(source, OnDisk(destination).string(), false);
  // Successful uploads use up space. The minimum stops the unsigned value from wrapping: 100 bytes
  // free less a file of 150 gives 0.
  if (done && !download && Free) {
    std::error_code error;
    *Free -= std::min<uint64_t>(*Free, fs::file_size(source, error));
  }
  PostEndNotice(!done);
  return true;
}

std::optional<uint64_t> TFakeUsbComponent::FreeSpace() {
  // Counted apart from Calls, and unaffected by Throws.
  ++FreeSpaceAsked;
  return Free;
}

int TFakeUsbComponent::CopyPercent() {
  Record("CopyPercent");
  return ReceiverRun.CopyFinished ? 100 : 50;
}

void TFakeUsbComponent::ResetReceiver() {
  Record("ResetReceiver");
}

std::vector<std::string> TFakeUsbComponent::FindFiles(const std::string& pattern,
                                                      std::size_t limit) {
  Record("FindFiles " + pattern);
  // "#:\ProgramFiles\*.tap" splits at the last backslash into the folder "#:\ProgramFiles" and the
  // mask "*.tap".
  const std::size_t cut = pattern.rfind('\\');
  const fs::path folder = OnDisk(pattern.substr(0, cut));
  // These names skip the mask and the disk, so the caller gets them just as the test wrote them;
  // they also count towards the limit.
  std::vector<std::string> names = HostileNames;
  std::vector<std::string> listed;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && MatchWildcard(entry.path().filename(), pattern.substr(cut + 1)))
      listed.push_back(entry.path().filename());
  // Directory iteration has no set order, so sorting keeps the result the same from run to run.
  std::sort(listed.begin(), listed.end());
  names.insert(names.end(), listed.begin(), listed.end());
  if (names.size() > limit) names.resize(limit);
  return names;
}

std::optional<std::vector<TListedEntry>> TFakeUsbComponent::ListFolder(const std::string& folder) {
  Record("ListFolder " + folder);
  std::error_code error;
  // No value means the folder is missing; an empty folder gives an empty list.
  if (!fs::is_directory(OnDisk(folder), error)) return std::nullopt;
  std::vector<TListedEntry> entries;
  for (const auto& entry : fs::directory_iterator(OnDisk(folder))) {
    const std::string name = entry.path().filename();
    TListedEntry listed;
    listed.Name = name;
    listed.Attr = entry.is_directory() ? 0x10u : 0u;
    entries.push_back(std::move(listed));
  }
  std::sort(entries.begin(), entries.end(),
            [](const TListedEntry& a, const TListedEntry& b) { return a.Name < b.Name; });
  return entries;
}
