/*
 * Finds the USB access library on disk, opens it at run time and passes calls on to the entries it
 * exports. LoadSelected picks one file or a list of folders, LoadFile opens a file through
 * OpenOnce and fills a table of function pointers by name, and the resulting TUsbLibrary holds
 * that table. Its methods test their pointer before the call, so a library that failed to load, or
 * an older one with fewer entries, yields failure answers instead of a crash. The driver choice
 * and the map of open handles are shared by the whole process, while each load makes a new
 * TUsbLibrary.
 */
#include "usb/UsbLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

namespace {

// Read when LoadSelected runs; a TUsbLibrary made earlier keeps its own entries when this changes.
bool useVista = false;

// Handles of every file loaded so far, by path. They are never closed: the library's threads
// may still post a notice while the process ends.
void* OpenOnce(const std::string& path) {
  static std::mutex mutex;
  // Allocated with new and not deleted, so no static destructor tears the map down while the
  // process ends.
  static auto* handles = new std::map<std::string, void*>;
  std::lock_guard lock(mutex);
  if (auto it = handles->find(path); it != handles->end()) return it->second;
  // RTLD_NOW makes a file with unresolved symbols fail here rather than in the middle of a later
  // call. RTLD_LOCAL keeps its symbols out of the global scope, so two libraries exporting the
  // same entry names do not mix.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // A failure is not remembered, so a later load of the same path tries again.
  if (handle != nullptr) (*handles)[path] = handle;
  return handle;
}

// An empty folder gives an empty path, which Load skips; joined as it is, it would give a bare
// file name, looked up in the current directory.
std::string InFolder(const std::string& folder, const std::string& fileName) {
  if (folder.empty()) return {};
  return (std::filesystem::path(folder) / fileName).string();
}

// The running executable's real path, or nothing when it is unknown.
std::filesystem::path Executable() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink writes no terminating zero, so the string is built from the returned length.
  if (length <= 0) return {};
  return std::string(path, static_cast<std::size_t>(length));
}

// "<exe dir>/../lib/stowmaster" for the running executable, or nothing when its path is unknown.
// The build folder is laid out as an install (bin/ beside lib/stowmaster/), so this finds the
// build's own library for the program that the build made.
std::string BesideExecutable() {
  const std::filesystem::path executable = Executable();
  if (executable.empty()) return {};
  // For /opt/app/bin/prog the two parent steps give /opt/app, and the result is
  // /opt/app/lib/stowmaster.
  return (executable.parent_path().parent_path() / "lib" / "stowmaster").string();
}

}  // namespace

std::vector<std::string> InstalledUsbLibraryFolders() {
  std::vector<std::string> folders;
  if (std::string beside = BesideExecutable(); !beside.empty()) folders.push_back(beside);
  // When the program runs from its packaged prefix both folders can be the same; it is then listed
  // once. The comparison is of the text alone.
  if (std::find(folders.begin(), folders.end(), STOWMASTER_LIBDIR) == folders.end())
    folders.push_back(STOWMASTER_LIBDIR);
  return folders;
}

void SelectUsbLibrary(bool useVistaDriver) {
  useVista = useVistaDriver;
}

std::string SelectedUsbLibraryName() {
  return useVista ? "Vista.DLL" : "XP.DLL";
}

std::shared_ptr<const TUsbLibrary> TUsbLibrary::Load(const std::string& fileName,
                                                     const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    const std::string path = InFolder(folder, fileName);
    if (path.empty()) continue;
    // LoadFile returns an object even on failure, so the pointer needs no null test. A file that
    // is present but does not open is passed over for the next folder.
    if (auto library = LoadFile(path); library->Loaded()) return library;
  }
  return std::make_shared<const TUsbLibrary>(TUsbFunctions{}, false);
}

std::shared_ptr<const TUsbLibrary> TUsbLibrary::LoadFile(const std::string& path) {
  std::error_code error;
  // With the error_code form, a path that cannot be examined counts as not regular instead of
  // throwing.
  void* handle = std::filesystem::is_regular_file(path, error) ? OpenOnce(path) : nullptr;
  if (handle == nullptr) return std::make_shared<const TUsbLibrary>(TUsbFunctions{}, false);
  TUsbFunctions functions;
// The field and the exported symbol share one name, so the macro derives both from it. dlsym gives
// null for a symbol the file lacks, and that null is what the methods test.
#define STOWMASTER_LOOKUP(name) \
  functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(handle, #name));
  // These are the entries MissingEntries checks; the ones looked up singly below are optional and
  // are not reported there.
  STOWMASTER_USB_FUNCTIONS(STOWMASTER_LOOKUP)
  STOWMASTER_LOOKUP(UsbOpenProblem)
  STOWMASTER_LOOKUP(UsbReleaseReceiver)
  STOWMASTER_LOOKUP(UsbLockState)
  STOWMASTER_LOOKUP(UsbTaskFileReceiveSized)
  STOWMASTER_LOOKUP(UsbReceiverCount)
  STOWMASTER_LOOKUP(UsbOpening)
#undef STOWMASTER_LOOKUP
  return std::make_shared<const TUsbLibrary>(functions, true);
}

std::shared_ptr<const TUsbLibrary> TUsbLibrary::LoadSelected() {
  const char* named = std::getenv(kUsbLibraryVariable);
  // A variable set to an empty text counts as unset. Once a file is named, its failure is final:
  // the result is not Loaded() and the install's folders are not tried.
  if (named != nullptr && *named != '\0') {
    return LoadFile(named);
  }
  return Load(SelectedUsbLibraryName(), InstalledUsbLibraryFolders());
}

std::vector<std::string> TUsbLibrary::MissingEntries() const {
  std::vector<std::string> missing;
#define STOWMASTER_MISSING(name) \
  if (fn_.name == nullptr) missing.push_back(#name);
  STOWMASTER_USB_FUNCTIONS(STOWMASTER_MISSING)
#undef STOWMASTER_MISSING
  return missing;
}

void TUsbLibrary::InitDevice() const {
  if (fn_.InitDevice) fn_.InitDevice();
}

bool TUsbLibrary::StartPnpNotice(const StowmasterMessageWindow* window) const {
  return fn_.StartPnpNotice && fn_.StartPnpNotice(window) != 0;
}

bool TUsbLibrary::DeviceArrival(const char* deviceName) const {
  return fn_.DeviceArrival && fn_.DeviceArrival(deviceName) != 0;
}

bool TUsbLibrary::DeviceRemoval(const char* deviceName) const {
  return fn_.DeviceRemoval && fn_.DeviceRemoval(deviceName) != 0;
}

bool TUsbLibrary::TryDeviceOpen() const {
  return fn_.TryDeviceOpen && fn_.TryDeviceOpen() != 0;
}

int TUsbLibrary::UsbOpenProblem() const {
  return fn_.UsbOpenProblem ? fn_.UsbOpenProblem() : STOWMASTER_OPEN_PROBLEM_NONE;
}

// True says that the entry was called, not how it went.
bool TUsbLibrary::ReleaseReceiver() const {
  if (!fn_.UsbReleaseReceiver) return false;
  fn_.UsbReleaseReceiver();
  return true;
}

// Both outputs are cleared first, so they are defined even when the entry is missing. The -1 keeps
// "cannot tell" apart from a count of 0.
int TUsbLibrary::UsbReceiverCount(uint8_t& bus, uint8_t& address) const {
  bus = address = 0;
  return fn_.UsbReceiverCount ? fn_.UsbReceiverCount(&bus, &address) : -1;
}

bool TUsbLibrary::UsbOpening() const {
  return fn_.UsbOpening && fn_.UsbOpening() != 0;
}

int TUsbLibrary::UsbLockState(std::string& path) const {
  path.clear();
  if (!fn_.UsbLockState) return STOWMASTER_LOCK_NONE;
  // Zero-filled, so the path comes out empty if the entry writes nothing.
  char text[4096] = {};
  const int state = fn_.UsbLockState(text, sizeof text);
  path = text;
  return state;
}

bool TUsbLibrary::GetDeviceVidPid(uint32_t& vendorId, uint32_t& productId) const {
  return fn_.GetDeviceVidPid && fn_.GetDeviceVidPid(&vendorId, &productId) != 0;
}

bool TUsbLibrary::GetDeviceVersion(uint16_t& version) const {
  return fn_.GetDeviceVersion && fn_.GetDeviceVersion(&version) != 0;
}

bool TUsbLibrary::UsbCommandSend(uint32_t command, const uint8_t* payload, uint32_t length) const {
  return fn_.UsbCommandSend && fn_.UsbCommandSend(command, payload, length) != 0;
}

// With a maximum of 512, an entry answering 600 gives 512, so a caller walking the returned count
// stays inside its buffer.
uint32_t TUsbLibrary::UsbRead(uint8_t* buffer, uint32_t maximum) const {
  if (!fn_.UsbRead) return 0;
  // A library that claims more than it was given room for is not believed beyond the room.
  return std::min(fn_.UsbRead(buffer, maximum), maximum);
}

uint16_t TUsbLibrary::GetCrc16(const uint8_t* data, uint32_t length) const {
  return fn_.GetCrc16 ? fn_.GetCrc16(data, length) : 0;
}

uint16_t TUsbLibrary::Get16bit(const uint8_t* address) const {
  return fn_.Get16bit ? fn_.Get16bit(address) : 0;
}

uint32_t TUsbLibrary::Get32bit(const uint8_t* address) const {
  return fn_.Get32bit ? fn_.Get32bit(address) : 0;
}

void TUsbLibrary::Put16bit(uint8_t* address, uint16_t value) const {
  if (fn_.Put16bit) fn_.Put16bit(address, value);
}

bool TUsbLibrary::ExtractMjd(uint16_t mjd, uint16_t& year, uint8_t& month, uint8_t& day,
                             uint8_t& weekday) const {
  if (!fn_.ExtractMjd) return false;
  fn_.ExtractMjd(mjd, &year, &month, &day, &weekday);
  return true;
}

// The destination comes first both here and in UsbTaskFileReceive, so the receiver's path leads
// here and the local one there. Both are plain strings: the compiler does not notice a swap.
bool TUsbLibrary::UsbTaskFileSend(const std::string& receiverPath, const std::string& localPath,
                                  const StowmasterMessageWindow* window, uint32_t itemId) const {
  return fn_.UsbTaskFileSend &&
         fn_.UsbTaskFileSend(receiverPath.c_str(), localPath.c_str(), window, itemId) != 0;
}

bool TUsbLibrary::UsbTaskFileReceive(const std::string& localPath, const std::string& receiverPath,
                                     const StowmasterMessageWindow* window, uint32_t itemId) const {
  return fn_.UsbTaskFileReceive &&
         fn_.UsbTaskFileReceive(localPath.c_str(), receiverPath.c_str(), window, itemId) != 0;
}

bool TUsbLibrary::UsbTaskCancel() const {
  return fn_.UsbTaskCancel && fn_.UsbTaskCancel() != 0;
}

bool TUsbLibrary::UsbTaskFileReceiveSized(const std::string& localPath,
                                          const std::string& receiverPath,
                                          const StowmasterMessageWindow* window, uint32_t itemId,
                                          uint64_t size) const {
  // Only a missing entry leads to the plain call; a failure of the sized one is returned as it is,
  // without a second try.
  if (!fn_.UsbTaskFileReceiveSized)
    return UsbTaskFileReceive(localPath, receiverPath, window, itemId);
  return fn_.UsbTaskFileReceiveSized(localPath.c_str(), receiverPath.c_str(), window, itemId,
                                     size) != 0;
}

int TUsbLibrary::UsbTaskGetPercent() const {
  return fn_.UsbTaskGetPercent ? fn_.UsbTaskGetPercent() : 0;
}
