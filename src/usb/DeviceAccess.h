#pragma once
#include <functional>
#include <string>

// Where the system lists USB devices and keeps their device nodes, and how a node is tried.
struct TUsbDeviceTree {
  std::string SysfsRoot = "/sys/bus/usb/devices";
  std::string DevRoot = "/dev/bus/usb";
  // The error (errno) of opening the node for reading and writing; 0 when it opens.
  std::function<int(const std::string& node)> OpenError;
};

// True when a Topfield receiver (USB 11db:1000) is attached but its device node may not be
// opened by this user: the system's permission rule for it is missing.
bool ReceiverAccessDenied(const TUsbDeviceTree& tree = {});
