// Telling a receiver that cannot be opened from one that is not there.
#include <gtest/gtest.h>

#include <cerrno>

#include "ScratchFolder.h"
#include "usb/DeviceAccess.h"

namespace {

class DeviceAccessTest : public ::testing::Test {
 protected:
  // Lays out one device as sysfs does, one attribute per file with a closing newline. Bus 3 and
  // device 17 are the same for each device written here.
  void Device(const std::string& name, const std::string& vendor, const std::string& product) {
    sys.Write(name + "/idVendor", vendor + "\n");
    sys.Write(name + "/idProduct", product + "\n");
    sys.Write(name + "/busnum", "3\n");
    sys.Write(name + "/devnum", "17\n");
  }
  // The tree opens no real node: it notes the path in tried and returns the given error. The
  // callback holds this, so the tree must not outlive the fixture.
  TUsbDeviceTree Tree(int openError) {
    TUsbDeviceTree tree;
    tree.SysfsRoot = sys.Path().string();
    tree.DevRoot = "/dev/bus/usb";
    tree.OpenError = [this, openError](const std::string& node) {
      tried.push_back(node);
      return openError;
    };
    return tree;
  }
  ScratchFolder sys;
  std::vector<std::string> tried;
};

TEST_F(DeviceAccessTest, APermissionErrorOnTheReceiversNodeIsADenial) {
  Device("1-1", "046d", "c52b");
  Device("3-2", "11db", "1000");
  EXPECT_TRUE(ReceiverAccessDenied(Tree(EACCES)));
  // Only the device with the receiver's ids is tried, and its numbers are padded to three digits.
  EXPECT_EQ(tried, std::vector<std::string>{"/dev/bus/usb/003/017"});
  EXPECT_FALSE(ReceiverAccessDenied(Tree(0)));
  // A node that has gone is not a denial.
  EXPECT_FALSE(ReceiverAccessDenied(Tree(ENOENT)));
}

TEST_F(DeviceAccessTest, NoReceiverNoDenial) {
  Device("1-1", "046d", "c52b");
  EXPECT_FALSE(ReceiverAccessDenied(Tree(EACCES)));
  TUsbDeviceTree missing;
  // A missing sysfs folder counts as no receiver, not as an error.
  missing.SysfsRoot = (sys.Path() / "none").string();
  EXPECT_FALSE(ReceiverAccessDenied(missing));
}

}  // namespace
