// Device notices: a receiver present at the start is reported by the result alone; later arrivals
// and removals reach the window through its post function, with the device name copied along.
#include <gtest/gtest.h>

#include <thread>

#include "SimEngineFixture.h"

using stowmaster::sim::SimTransport;

using HotplugTest = SimEngineTest;

// The receiver is plugged in before the notices start, so the return value is the one sign of it.
// The wait is short because it has to run out for the test to pass.
TEST_F(HotplugTest, ReceiverPresentAtStartGivesNoArrivalNotice) {
  ASSERT_TRUE(sim_->Plug());
  EXPECT_TRUE(engine_->StartPnpNotice(window_.Handle()));
  EXPECT_FALSE(
      window_.WaitFor(STOWMASTER_WM_DEVICECHANGE, std::nullopt, std::chrono::milliseconds(50)));
  uint32_t vendor = 0, product = 0;
  ASSERT_TRUE(engine_->GetDeviceVidPid(&vendor, &product));
  EXPECT_EQ(vendor, 0x11DBu);
  EXPECT_EQ(product, 0x1000u);
  uint16_t version = 0;
  EXPECT_TRUE(engine_->GetDeviceVersion(&version));
}

// Follows one receiver through absence, arrival, opening, removal and closing. StartPnpNotice
// returns false here because nothing is attached, yet the window is registered and gets the later
// notices.
TEST_F(HotplugTest, ArrivalAndRemovalReachTheWindow) {
  EXPECT_FALSE(engine_->StartPnpNotice(window_.Handle()));
  EXPECT_FALSE(engine_->TryDeviceOpen());
  uint32_t vendor = 7, product = 7;
  EXPECT_FALSE(engine_->GetDeviceVidPid(&vendor, &product));

  ASSERT_TRUE(sim_->Plug());
  const auto arrival = window_.WaitFor(STOWMASTER_WM_DEVICECHANGE);
  ASSERT_TRUE(arrival);
  EXPECT_EQ(arrival->wParam, STOWMASTER_DBT_DEVICEARRIVAL);
  EXPECT_EQ(arrival->data.deviceType, STOWMASTER_DBT_DEVTYP_DEVICEINTERFACE);
  EXPECT_EQ(arrival->DeviceName(), SimTransport::kDeviceName);
  EXPECT_TRUE(OpenOnArrival(arrival->data.deviceName));
  EXPECT_TRUE(engine_->IsOpen());

  sim_->Unplug();
  const auto removal = window_.WaitFor(STOWMASTER_WM_DEVICECHANGE);
  ASSERT_TRUE(removal);
  EXPECT_EQ(removal->wParam, STOWMASTER_DBT_DEVICEREMOVECOMPLETE);
  EXPECT_EQ(removal->DeviceName(), SimTransport::kDeviceName);
  // The window passes the removal back to the engine by device name, and after this call the
  // engine must count as closed.
  EXPECT_TRUE(engine_->DeviceRemoval(removal->data.deviceName));
  EXPECT_FALSE(engine_->IsOpen());
  EXPECT_FALSE(engine_->TryDeviceOpen());
  // Both notices were taken out by WaitFor, so anything still pending would be a duplicate.
  EXPECT_TRUE(window_.Pending().empty()) << "one notice per event";
}

// The poll never waits for the receiver: the first call begins opening it, a later one finds it
// answered.
TEST_F(HotplugTest, PollingFindsAReceiverWithoutNotices) {
  // Without a window no notice can be delivered, which leaves polling as the way to find the
  // receiver.
  EXPECT_FALSE(engine_->StartPnpNotice(nullptr));
  ASSERT_TRUE(sim_->Plug());
  bool found = engine_->TryDeviceOpen();
  // Up to 2000 polls with a pause of 1 ms each give the opening at least two seconds before the
  // test fails.
  for (int poll = 0; poll < 2000 && !found; ++poll) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    found = engine_->TryDeviceOpen();
  }
  EXPECT_TRUE(found);
  // With the receiver already open, an arrival without a device name also reports success.
  EXPECT_TRUE(engine_->DeviceArrival(nullptr));
  EXPECT_TRUE(engine_->CommandSend(stowmaster::usb::kReady, nullptr, 0));
}

TEST_F(HotplugTest, ReceiverArrivesAfterTheSetDelay) {
  // The delay is set before the notices start, so the start finds nothing and the receiver must be
  // announced by a notice.
  sim_->PlugAfter(20);
  EXPECT_FALSE(engine_->StartPnpNotice(window_.Handle()));
  const auto arrival = window_.WaitFor(STOWMASTER_WM_DEVICECHANGE);
  ASSERT_TRUE(arrival);
  EXPECT_EQ(arrival->wParam, STOWMASTER_DBT_DEVICEARRIVAL);
}

// InitDevice drops the registered window, so a receiver plugged in afterwards must not post to it.
TEST_F(HotplugTest, InitDeviceForgetsTheEarlierWindow) {
  EXPECT_FALSE(engine_->StartPnpNotice(window_.Handle()));
  engine_->InitDevice();
  ASSERT_TRUE(sim_->Plug());
  EXPECT_FALSE(
      window_.WaitFor(STOWMASTER_WM_DEVICECHANGE, std::nullopt, std::chrono::milliseconds(50)));
}
