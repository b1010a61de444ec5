// The library's C functions, each a thin call into the engine or a packet routine.
#include <algorithm>
#include <cstring>
#include <string>

#include "ByteOrder.h"
#include "Crc16.h"
#include "EngineInstance.h"
#include "Mjd.h"
#include "stowmaster_usb.h"

using stowmaster::usb::TheEngine;
namespace usb = stowmaster::usb;

extern "C" {

// In the installed library TheEngine builds its single engine on first use, so whichever engine
// call comes first also creates the transport; construction does not depend on this one.
void InitDevice(void) {
  TheEngine().InitDevice();
}
int StartPnpNotice(const StowmasterMessageWindow* window) {
  return TheEngine().StartPnpNotice(window);
}
int DeviceArrival(const char* deviceName) {
  return TheEngine().DeviceArrival(deviceName);
}
int DeviceRemoval(const char* deviceName) {
  return TheEngine().DeviceRemoval(deviceName);
}
int TryDeviceOpen(void) {
  return TheEngine().TryDeviceOpen();
}
int UsbOpenProblem(void) {
  return TheEngine().OpenProblem();
}
void UsbReleaseReceiver(void) {
  TheEngine().ReleaseReceiver();
}
int UsbLockState(char* path, uint32_t size) {
  std::string text;
  const int state = TheEngine().SharedLockState(text);
  // A null path or a size of 0 asks for the state alone. The size check also keeps size - 1 from
  // wrapping round to a huge count.
  if (path != nullptr && size > 0) {
    // One byte stays free for the NUL, so a long path is cut: "/tmp/puppy" has 10 characters, and
    // with size 8 the copy takes min(10, 7) = 7 of them, "/tmp/pu".
    const size_t count = std::min<size_t>(text.size(), size - 1);
    std::memcpy(path, text.data(), count);
    path[count] = '\0';
  }
  return state;
}
int UsbReceiverCount(uint8_t* bus, uint8_t* address) {
  return TheEngine().ReceiverCount(bus, address);
}
int UsbOpening(void) {
  return TheEngine().Opening();
}
int GetDeviceVidPid(uint32_t* vendorId, uint32_t* productId) {
  return TheEngine().GetDeviceVidPid(vendorId, productId);
}
int GetDeviceVersion(uint16_t* version) {
  return TheEngine().GetDeviceVersion(version);
}

int UsbCommandSend(uint32_t command, const uint8_t* payload, uint32_t length) {
  return TheEngine().CommandSend(command, payload, length);
}
int UsbWrite(const uint8_t* data, uint32_t length) {
  return TheEngine().WriteRaw(data, length);
}
uint32_t UsbRead(uint8_t* buffer, uint32_t maximum) {
  return static_cast<uint32_t>(TheEngine().Read(buffer, maximum));
}

// From here to MakeMjd nothing touches the engine, so these routines work with no receiver
// attached.
uint16_t GetCrc16(const uint8_t* data, uint32_t length) {
  return data == nullptr ? 0 : usb::Crc16(data, length);
}
// Null reads as 0, just as two zero bytes do, so the result alone does not reveal a missing
// address.
uint16_t Get16bit(const uint8_t* address) {
  return address ? usb::Load16(address) : 0;
}
uint32_t Get24bit(const uint8_t* address) {
  return address ? usb::Load24(address) : 0;
}
uint32_t Get32bit(const uint8_t* address) {
  return address ? usb::Load32(address) : 0;
}
void Put16bit(uint8_t* address, uint16_t value) {
  if (address) usb::Store16(address, value);
}
void Put24bit(uint8_t* address, uint32_t value) {
  if (address) usb::Store24(address, value);
}
void Put32bit(uint8_t* address, uint32_t value) {
  if (address) usb::Store32(address, value);
}

// Null outputs are skipped, so a caller may ask for the weekday alone. Day 51544 is 1 January
// 2000, a Saturday, so weekday becomes 6.
void ExtractMjd(uint16_t mjd, uint16_t* year, uint8_t* month, uint8_t* day, uint8_t* weekday) {
  const usb::CivilDate date = usb::DateOfMjd(mjd);
  if (year) *year = static_cast<uint16_t>(date.year);
  if (month) *month = static_cast<uint8_t>(date.month);
  if (day) *day = static_cast<uint8_t>(date.day);
  if (weekday) *weekday = static_cast<uint8_t>(date.weekday);
}
// The inverse of ExtractMjd: 2000, 1, 1 gives 51544. Sixteen bits end at day 65535, which is 22
// April 2038.
uint16_t MakeMjd(uint16_t year, uint8_t month, uint8_t day) {
  return usb::MjdOfDate(year, month, day);
}

// The destination comes first and the source second, here and in the downloads. Both are plain
// strings, so swapped arguments still compile.
int UsbTaskFileSend(const char* receiverPath, const char* localPath,
                    const StowmasterMessageWindow* window, uint32_t itemId) {
  return TheEngine().StartUpload(receiverPath, localPath, window, itemId);
}
int UsbTaskFileReceive(const char* localPath, const char* receiverPath,
                       const StowmasterMessageWindow* window, uint32_t itemId) {
  return TheEngine().StartDownload(localPath, receiverPath, window, itemId);
}
int UsbTaskFileReceiveSized(const char* localPath, const char* receiverPath,
                            const StowmasterMessageWindow* window, uint32_t itemId, uint64_t size) {
  return TheEngine().StartDownload(localPath, receiverPath, window, itemId, size);
}
// Refused without reaching the engine: no end notice follows, so a caller must not wait for one.
// The name stays exported because the program looks it up.
int UsbTaskFileSendPosi(const char*, const char*, const StowmasterMessageWindow*, uint32_t,
                        uint64_t) {
  return 0;
}
int UsbTaskFileReceivePosi(const char*, const char*, const StowmasterMessageWindow*, uint32_t,
                           uint64_t) {
  return 0;
}
int UsbTaskCancel(void) {
  return TheEngine().CancelRunningTransfer();
}
int UsbTaskGetPercent(void) {
  return TheEngine().Percent();
}

}  // extern "C"
