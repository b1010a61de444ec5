#pragma once
// A copy of the program's message-window handle, and the notices the library posts through it.
#include <cstdint>
#include <string>

#include "stowmaster_usb.h"

namespace stowmaster::usb {

class NoticeWindow {
 public:
  NoticeWindow() = default;
  explicit NoticeWindow(const StowmasterMessageWindow* window);

  bool IsSet() const { return post_ != nullptr; }
  // WM_COMMAND with wParam itemId and lParam 1 on success, 0 on failure.
  void PostTransferEnd(uint32_t itemId, bool success) const;
  // WM_DEVICECHANGE about a device interface; the name is copied into the notice.
  void PostDeviceChange(uint32_t event, const std::string& deviceName) const;

 private:
  StowmasterPostFunction post_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace stowmaster::usb
