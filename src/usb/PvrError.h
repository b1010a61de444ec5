#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

// The USB receiver component's exception: a message and a 32-bit code.
class EPvrError : public std::runtime_error {
 public:
  EPvrError(const std::string& message, uint32_t errorCode)
      : std::runtime_error(message), ErrorCode(errorCode) {}
  uint32_t ErrorCode;
};

// The codes the component raises with.
namespace PvrError {
constexpr uint32_t kCanNotConnect = 0xFFFFFF;        // "Can not connect to Receiver."
constexpr uint32_t kNotificationStarted = 0xF00002;  // "Device notification is already started."
constexpr uint32_t kDirectory = 0xF00003;            // "Can not create/remove directory."
constexpr uint32_t kLibraryNotFound = 0xF00004;      // "TFDLL.DLL not found."
constexpr uint32_t kHandleNotAssigned = 6;           // "Handle is not assigned."
}  // namespace PvrError

// An entry time that is no calendar time.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
