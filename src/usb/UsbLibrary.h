#pragma once
#include <memory>
#include <string>
#include <vector>

#include "stowmaster_usb.h"

// Chooses the USB access library that the next USB link loads: "Vista.DLL" or "XP.DLL".
void SelectUsbLibrary(bool useVistaDriver);
// The file name chosen last ("XP.DLL" until told otherwise).
std::string SelectedUsbLibraryName();
// The install's library folders, in the order they are tried: "lib/stowmaster" beside the
// folder of the running executable (its real path, links resolved), so that an installed tree
// (or the build folder, laid out as one) works wherever it was unpacked, then the library folder
// of the prefix the program is packaged for. No folder of the build machine is compiled in.
std::vector<std::string> InstalledUsbLibraryFolders();
// The variable that names one library file to load in place of the installed one, whichever of
// the two names is chosen: for tests, and for a user who runs a library of their own.
inline constexpr const char* kUsbLibraryVariable = "STOWMASTER_USB_LIBRARY";

// The entries of the USB access library, looked up by name; an entry the file lacks stays
// empty.
struct TUsbFunctions {
#define STOWMASTER_ENTRY(name) decltype(&::name) name = nullptr;
  STOWMASTER_USB_FUNCTIONS(STOWMASTER_ENTRY)
#undef STOWMASTER_ENTRY
  // Looked up as well, but not required: without it, no reason for a failed opening is known.
  decltype(&::UsbOpenProblem) UsbOpenProblem = nullptr;
  // Likewise: without them an open receiver is let go by DeviceRemoval, and no lock is reported.
  decltype(&::UsbReleaseReceiver) UsbReleaseReceiver = nullptr;
  decltype(&::UsbLockState) UsbLockState = nullptr;
  decltype(&::UsbTaskFileReceiveSized) UsbTaskFileReceiveSized = nullptr;
  decltype(&::UsbReceiverCount) UsbReceiverCount = nullptr;
  decltype(&::UsbOpening) UsbOpening = nullptr;
};

// One loaded USB access library. A file stays loaded until the process ends, so notices that
// its threads post late never run code that is gone. Every call of an entry that the file lacks
// gives the entry's failure answer (0, nothing filled) instead of being made.
class TUsbLibrary {
 public:
  // Loads the file from the first folder that holds one that loads. Never null; Loaded() tells
  // whether a file was found.
  static std::shared_ptr<const TUsbLibrary> Load(const std::string& fileName,
                                                 const std::vector<std::string>& folders);
  // The library of the next USB link: the file that STOWMASTER_USB_LIBRARY names when it is
  // set, else the chosen name from the install's library folders. Never a package's own file:
  // code that came with a package is never run.
  static std::shared_ptr<const TUsbLibrary> LoadSelected();
  // Loads the one file; not Loaded() when it is not a regular file or does not load.
  static std::shared_ptr<const TUsbLibrary> LoadFile(const std::string& path);
  // A library made of the given entries, as a test builds one.
  explicit TUsbLibrary(TUsbFunctions functions, bool loaded = true)
      : fn_(functions), loaded_(loaded) {}

  bool Loaded() const { return loaded_; }
  const TUsbFunctions& Functions() const { return fn_; }
  // The entry names the file lacks.
  std::vector<std::string> MissingEntries() const;

  void InitDevice() const;
  bool StartPnpNotice(const StowmasterMessageWindow* window) const;
  bool DeviceArrival(const char* deviceName) const;
  bool DeviceRemoval(const char* deviceName) const;
  bool TryDeviceOpen() const;
  // STOWMASTER_OPEN_PROBLEM_*; none when the library cannot tell.
  int UsbOpenProblem() const;
  // Lets go of the receiver and the field's shared lock, in every state of the link; false when
  // the library lacks the entry.
  bool ReleaseReceiver() const;
  // Receivers attached now, -1 when the library cannot tell; bus and address of the open one.
  int UsbReceiverCount(uint8_t& bus, uint8_t& address) const;
  // True while the library is opening a receiver; false when it cannot tell.
  bool UsbOpening() const;
  // STOWMASTER_LOCK_*, with the lock's path; none when the library cannot tell.
  int UsbLockState(std::string& path) const;
  bool GetDeviceVidPid(uint32_t& vendorId, uint32_t& productId) const;
  bool GetDeviceVersion(uint16_t& version) const;
  bool UsbCommandSend(uint32_t command, const uint8_t* payload, uint32_t length) const;
  uint32_t UsbRead(uint8_t* buffer, uint32_t maximum) const;
  uint16_t GetCrc16(const uint8_t* data, uint32_t length) const;
  uint16_t Get16bit(const uint8_t* address) const;
  uint32_t Get32bit(const uint8_t* address) const;
  void Put16bit(uint8_t* address, uint16_t value) const;
  // False when the entry is missing; the outputs are then left as they were.
  bool ExtractMjd(uint16_t mjd, uint16_t& year, uint8_t& month, uint8_t& day,
                  uint8_t& weekday) const;
  bool UsbTaskFileSend(const std::string& receiverPath, const std::string& localPath,
                       const StowmasterMessageWindow* window, uint32_t itemId) const;
  bool UsbTaskFileReceive(const std::string& localPath, const std::string& receiverPath,
                          const StowmasterMessageWindow* window, uint32_t itemId) const;
  // As UsbTaskFileReceive, telling the file's size (for the library's turbo rule); a library
  // without the entry gets the plain call.
  bool UsbTaskFileReceiveSized(const std::string& localPath, const std::string& receiverPath,
                               const StowmasterMessageWindow* window, uint32_t itemId,
                               uint64_t size) const;
  int UsbTaskGetPercent() const;
  // Asks the running transfer to stop; it then ends with a failure notice.
  bool UsbTaskCancel() const;

 private:
  TUsbFunctions fn_;
  bool loaded_;
};
