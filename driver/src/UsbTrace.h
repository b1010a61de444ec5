#pragma once
// A record of the wire for the first meeting with a receiver that misbehaves: every packet both
// ways, decoded, with the time and each USB outcome. Written to the file named by
// STOWMASTER_USB_TRACE when it is set; otherwise nothing is recorded and nothing costs time.
#include <cstddef>
#include <cstdint>
#include <string>

namespace stowmaster::usb {

class UsbTrace {
 public:
  // The trace of this process, opened once from the environment.
  static UsbTrace& Instance();
  // A trace into the given file (created anew, never through a link); empty path: off.
  explicit UsbTrace(const std::string& path);
  ~UsbTrace();
  UsbTrace(const UsbTrace&) = delete;
  UsbTrace& operator=(const UsbTrace&) = delete;

  bool On() const { return fd_ >= 0; }
  // One packet as sent ("OUT") or received ("IN"), unswapped; wireBytes is the transfer's size.
  void Packet(const char* direction, const uint8_t* bytes, size_t length, size_t wireBytes,
              const char* note = nullptr);
  // Any other line: USB outcomes, session steps, dropped packets.
  void Line(const std::string& text);

 private:
  void Write(const std::string& text);

  int fd_ = -1;
  double start_ = 0;
};

// "OUT 0x1002 list folder, length 24, check ok: \ProgramFiles\" and the like.
std::string DescribePacket(const uint8_t* bytes, size_t length);

}  // namespace stowmaster::usb
