/*
 * Copies the program's post function and context, and posts transfer and device notices through
 * them. Without a window or post function, the notices are silently dropped.
 */
#include "NoticeWindow.h"

#include <algorithm>
#include <cstring>

namespace stowmaster::usb {

NoticeWindow::NoticeWindow(const StowmasterMessageWindow* window) {
  if (window == nullptr) return;
  post_ = window->post;
  context_ = window->context;
}

void NoticeWindow::PostTransferEnd(uint32_t itemId, bool success) const {
  if (post_ == nullptr) return;
  StowmasterNoticeData data{};
  data.lParam = success ? STOWMASTER_TRANSFER_SUCCESS : 0;
  post_(context_, STOWMASTER_WM_COMMAND, itemId, data);
}

void NoticeWindow::PostDeviceChange(uint32_t event, const std::string& deviceName) const {
  if (post_ == nullptr) return;
  StowmasterNoticeData data{};
  data.lParam = 1;
  data.deviceType = STOWMASTER_DBT_DEVTYP_DEVICEINTERFACE;
  // A longer name is cut to leave one byte, which the zeroed data keeps as the terminator.
  const size_t n = std::min(deviceName.size(), sizeof data.deviceName - 1);
  std::memcpy(data.deviceName, deviceName.data(), n);
  post_(context_, STOWMASTER_WM_DEVICECHANGE, event, data);
}

}  // namespace stowmaster::usb
