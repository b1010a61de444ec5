/*
 * Writes a readable log of link traffic to a file, or does nothing when no file is open. Packet
 * turns the bytes into text through DescribePacket and passes it to Line, which adds the time and
 * hands the finished line to Write. The descriptor is the on/off switch: it stays -1 without a
 * path or after a failed open, and Packet and Line return early on it. DescribePacket needs no
 * open trace and checks lengths before it decodes.
 */
#include "UsbTrace.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "ByteOrder.h"
#include "Crc16.h"
#include "Packet.h"

namespace stowmaster::usb {
namespace {

std::mutex traceMutex;

double Seconds() {
  using namespace std::chrono;
  // The steady clock keeps the stamps rising even when the wall clock is set during a trace.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

const char* CommandName(uint32_t command) {
  switch (command) {
    case kFail:
      return "FAIL";
    case kSuccess:
      return "SUCCESS";
    case kCancel:
      return "CANCEL";
    case kReady:
      return "READY";
    case kReset:
      return "RESET";
    case kTurbo:
      return "TURBO";
    case kDiskSizeRequest:
      return "disk size request";
    case kDiskSizeReply:
      return "disk size reply";
    case kListRequest:
      return "list folder";
    case kListEntries:
      return "folder entries";
    case kListEnd:
      return "end of listing";
    case kDeleteRequest:
      return "delete";
    case kRenameRequest:
      return "rename";
    case kMakeDirRequest:
      return "make folder";
    case kTransferRequest:
      return "file transfer request";
    case kFileStart:
      return "file start";
    case kFileData:
      return "file data";
    case kFileEnd:
      return "file end";
    default:
      return "unknown command";
  }
}

// Printable text of a NUL-terminated name, other bytes as \xHH.
std::string Text(const uint8_t* bytes, size_t length) {
  std::string text;
  for (size_t i = 0; i < length && bytes[i] != 0; ++i) {
    if (bytes[i] >= 0x20 && bytes[i] < 0x7F) {
      text += static_cast<char>(bytes[i]);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", bytes[i]);
      text += hex;
    }
  }
  return text;
}

// Decodes what follows the header, by command; a payload too short for its fixed fields yields no
// text rather than a read past its end.
std::string Payload(uint32_t command, const uint8_t* p, size_t n) {
  char buffer[160];
  switch (command) {
    case kFail:
    case kTurbo:
      if (n < 4) return {};
      std::snprintf(buffer, sizeof buffer, ": %u", Load32(p));
      return buffer;
    case kDiskSizeReply:
      if (n < 8) return {};
      std::snprintf(buffer, sizeof buffer, ": %u KiB, %u KiB free", Load32(p), Load32(p + 4));
      return buffer;
    case kListRequest:
    case kDeleteRequest:
      return ": " + Text(p, n);
    case kMakeDirRequest:
      return n < 2 ? std::string() : ": " + Text(p + 2, n - 2);
    case kRenameRequest: {
      if (n < 2) return {};
      const size_t first = Load16(p);
      // The second path has its own two-byte count after the first path: with first = 4 that count
      // is at 6 and the text at 8. When the count does not fit, all that follows the first count
      // goes to Text as one name.
      if (2 + first + 2 > n) return ": " + Text(p + 2, n - 2);
      return ": " + Text(p + 2, first) + " -> " + Text(p + 4 + first, n - 4 - first);
    }
    case kTransferRequest:
      if (n < 3) return {};
      return std::string(p[0] == 0 ? ": upload to " : ": download of ") + Text(p + 3, n - 3);
    case kFileStart:
      if (n < 114) return {};
      std::snprintf(buffer, sizeof buffer, ": type %u, %llu bytes, ", p[5],
                    static_cast<unsigned long long>(Load64(p + 6)));
      return buffer + Text(p + 14, 95);
    case kFileData:
      if (n < 8) return {};
      std::snprintf(buffer, sizeof buffer, ": offset %llu, %zu bytes",
                    static_cast<unsigned long long>(Load64(p)), n - 8);
      return buffer;
    // 240 bytes print as "2 entries and a part": 2 * 114 = 228, with 12 left over.
    case kListEntries:
      std::snprintf(buffer, sizeof buffer, ": %zu entries%s", n / 114,
                    n % 114 ? " and a part" : "");
      return buffer;
    default:
      return {};
  }
}

}  // namespace

std::string DescribePacket(const uint8_t* bytes, size_t length) {
  if (length < kHeaderSize) return "(" + std::to_string(length) + " bytes, shorter than a header)";
  const size_t declared = Load16(bytes);
  const uint32_t command = Load32(bytes + 4);
  char head[96];
  std::snprintf(head, sizeof head, "0x%04X %s, length %zu", command, CommandName(command),
                declared);
  std::string text = head;
  // An implausible Length stops here, since the check and the payload below are read up to
  // declared: 24 declared with 16 received would run 8 bytes past the end.
  if (declared < kHeaderSize || declared > length)
    return text + " (" + std::to_string(length) + " bytes received)";
  // The check covers Command and payload, so it starts at byte 4 and leaves out Length and itself.
  text += Crc16(bytes + 4, declared - 4) == Load16(bytes + 2) ? ", check ok" : ", CHECK WRONG";
  return text + Payload(command, bytes + kHeaderSize, declared - kHeaderSize);
}

UsbTrace& UsbTrace::Instance() {
  // The object is never deleted, so it can still take lines while other statics are destroyed at
  // exit.
  static UsbTrace* trace = [] {
    const char* path = std::getenv("STOWMASTER_USB_TRACE");
    return new UsbTrace(path != nullptr ? path : "");
  }();
  return *trace;
}

UsbTrace::UsbTrace(const std::string& path) : start_(Seconds()) {
  if (path.empty()) return;
  // O_NOFOLLOW makes the open fail on a symbolic link, O_TRUNC drops an earlier trace, and mode
  // 0600 keeps a new file to its owner.
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    std::fprintf(stderr, "Stowmaster USB trace: cannot write \"%s\"\n", path.c_str());
    return;
  }
  const std::time_t now = std::time(nullptr);
  char date[64];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S %z", std::localtime(&now));
  Write(std::string("Stowmaster USB trace, started ") + date + "; times in seconds since then\n");
}

UsbTrace::~UsbTrace() {
  if (fd_ >= 0) close(fd_);
}

void UsbTrace::Packet(const char* direction, const uint8_t* bytes, size_t length, size_t wireBytes,
                      const char* note) {
  if (!On()) return;
  std::string line = std::string(direction) + " " + DescribePacket(bytes, length);
  // The two sizes differ when padding was added: a packet of 13 bytes travels as 14.
  if (wireBytes != length) line += " [" + std::to_string(wireBytes) + " bytes on the wire]";
  if (note != nullptr) line += std::string(" - ") + note;
  Line(line);
}

void UsbTrace::Line(const std::string& text) {
  if (!On()) return;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%11.6f ", Seconds() - start_);
  Write(stamp + text + "\n");
}

void UsbTrace::Write(const std::string& text) {
  std::lock_guard lock(traceMutex);
  size_t done = 0;
  // write may take only part of the text, so the loop goes on from done; the lock held throughout
  // keeps the lines of several threads from mixing.
  while (done < text.size()) {
    const ssize_t n = write(fd_, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace stowmaster::usb
