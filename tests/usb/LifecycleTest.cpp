// Device notification, arrival, removal, polling and the connect step.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "UsbTestSupport.h"

namespace {

using UsbLifecycleTest = TUsbTest;

TEST_F(UsbLifecycleTest, AReceiverPresentAtStartIsAcceptedBeforeStartReturns) {
  // The helper starts notification with the receiver already plugged in, so no TryNotify appears
  // and there is no need to poll.
  auto r = ConnectedReceiver();
  EXPECT_EQ(events.Names, (std::vector<std::string>{"BeforeNotify", "AfterNotify"}));
  EXPECT_FALSE(r->PollTimerRunning());
  EXPECT_EQ(r->VendorId(), 0x11DBu);
  EXPECT_EQ(r->ProductId(), 0x1000u);
  EXPECT_FALSE(r->TurboMode());
  EXPECT_FALSE(sim.Turbo()) << "the connect step switched turbo off";
}

TEST_F(UsbLifecycleTest, WithoutAReceiverItWaitsAndTheArrivalConnects) {
  auto r = MakeReceiver();
  // With nothing plugged in, TryNotify takes the place of AfterNotify and the poll timer takes
  // over the search.
  r->StartDeviceNotification();
  EXPECT_EQ(events.Names, (std::vector<std::string>{"BeforeNotify", "TryNotify"}));
  EXPECT_FALSE(r->Connected());
  EXPECT_TRUE(r->PollTimerRunning());

  ASSERT_TRUE(sim.Plug());
  WaitFor([&] { return r->Connected(); });
  EXPECT_EQ(events.Count("AfterNotify"), 1);
  EXPECT_FALSE(r->PollTimerRunning());
  // Three seconds cover several poll intervals, so a poll still running would have connected a
  // second time by now.
  loop.Advance(3);
  EXPECT_EQ(events.Count("AfterNotify"), 1) << "the arrival and the poll connect once";
}

TEST_F(UsbLifecycleTest, RemovalRaisesItsEventAndPollingFindsTheReceiverAgain) {
  auto r = ConnectedReceiver();
  sim.Unplug();
  WaitFor([&] { return events.Has("Removed"); });
  EXPECT_FALSE(r->Connected());
  // The ids are cleared with the connection, so they never describe a receiver that has gone.
  EXPECT_EQ(r->VendorId(), 0u);
  EXPECT_TRUE(r->PollTimerRunning());
  // Operations fail quietly between removal and the next connection; the same call succeeds once
  // polling has found the receiver again.
  EXPECT_FALSE(r->DirectoryExists("#:\\ProgramFiles"));

  ASSERT_TRUE(sim.Plug());
  WaitFor([&] { return r->Connected(); });
  EXPECT_TRUE(r->DirectoryExists("#:\\ProgramFiles"));
}

TEST_F(UsbLifecycleTest, NotificationStartsOnce) {
  auto r = MakeReceiver();
  r->StartDeviceNotification();
  try {
    r->StartDeviceNotification();
    FAIL() << "no error";
  } catch (const EPvrError& error) {
    EXPECT_STREQ(error.what(), "Device notification is already started.");
    EXPECT_EQ(error.ErrorCode, 0xF00002u);
  }
  // The second call raises its error before any event, so only the first start is counted.
  EXPECT_EQ(events.Count("BeforeNotify"), 1);
}

TEST_F(UsbLifecycleTest, ARefusedTurboStillConnects) {
  // The connect step itself sends a turbo request. Its refusal is not a reason to give up the
  // connection, and a later request is refused in the same way.
  sim.SetFault("refuse-turbo");
  auto r = ConnectedReceiver();
  EXPECT_TRUE(events.Has("AfterNotify"));
  r->SetTurboMode(true);
  EXPECT_FALSE(r->TurboMode());
}

TEST_F(UsbLifecycleTest, AComponentReleasedInsideItsOwnEventGoesAfterTheEvent) {
  auto r = MakeReceiver();
  r->StartDeviceNotification();
  // The weak pointer watches the receiver without keeping it alive, so it shows when the last
  // owner lets go.
  std::weak_ptr<TTopfieldReceiver> watch = r;
  bool stillThere = false;
  // Both made and r are let go inside the callback, so the test no longer owns the receiver, yet
  // sender must stay valid until the event returns. The capture is by reference, because a copy of
  // r held here would keep the receiver alive.
  r->OnAfterNotifyDevice = [&](TTopfieldReceiver& sender) {
    made.clear();
    r.reset();
    stillThere = sender.Connected();
  };
  ASSERT_TRUE(sim.Plug());
  WaitFor([&] { return watch.expired(); });
  EXPECT_TRUE(stillThere);
}

// Each test makes its own receiver, since some of them must set up the script first. Being a local
// variable, it is gone before TearDown resets the script.
class UsbScriptedLifecycleTest : public TRunTest {
 protected:
  void TearDown() override {
    script.Reset();
    TRunTest::TearDown();
  }
  TScriptedReceiver& script = TScriptedReceiver::Current();
  TEventLog events;
};

TEST_F(UsbScriptedLifecycleTest, PollsEverySecondWhileNoReceiverIsThere) {
  auto r = script.MakeReceiver(false);
  r->StartDeviceNotification();
  // One poll falls due with each second, so three steps give three open calls; the start itself
  // adds none to that count.
  for (int second = 0; second < 3; ++second) loop.Advance(1.0);
  loop.ProcessPendingEvents();
  EXPECT_EQ(script.tryDeviceOpenCalls, 3);
  EXPECT_TRUE(r->PollTimerRunning());
}

TEST_F(UsbScriptedLifecycleTest, ARefusedConnectReportsAndStopsPolling) {
  // The receiver can be opened but its ids cannot be read, so the connect step fails after the
  // device was found.
  script.idsOk = false;
  auto r = script.MakeReceiver(false);
  events.Attach(*r);
  r->StartDeviceNotification();
  // It turns up only after the start, so the poll is what finds it.
  script.present = true;
  loop.Advance(1.0);
  loop.ProcessPendingEvents();
  EXPECT_TRUE(events.Has("Error: Can not connect to Receiver."));
  EXPECT_FALSE(events.Has("AfterNotify"));
  EXPECT_TRUE(r->Connected()) << "stays set";
  EXPECT_FALSE(r->PollTimerRunning()) << "only an arrival can try again";
}

TEST_F(UsbScriptedLifecycleTest, APluggedReceiverThatCannotBeOpenedIsReported) {
  auto r = script.MakeReceiver(false);
  events.Attach(*r);
  // Replaces the check of the device tree, so the result does not depend on the machine running
  // the test.
  r->ReceiverAccessDenied = [] { return true; };
  r->StartDeviceNotification();
  loop.Advance(1.0);
  loop.ProcessPendingEvents();
  EXPECT_TRUE(events.Has("AccessDenied"));
}

// Opening a receiver that is there may take seconds (READY waits for its disk): meanwhile the
// window serves its events, and the receiver is still found before notification returns.
TEST_F(UsbScriptedLifecycleTest, TheWindowServesEventsWhileTheReceiverIsOpened) {
  auto r = script.MakeReceiver(false);
  events.Attach(*r);
  // Atomic because the flag is set by the event loop while the opening, on another thread, reads
  // it.
  std::atomic<bool> served{false};
  // Waits until the loop has run the posted function. If opening blocked the loop, the flag would
  // stay false and the call would return 0 after 5000 waits of a millisecond, so the test fails
  // instead of hanging.
  script.startPnp = [&served] {
    for (int wait = 0; wait < 5000 && !served.load(); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return served.load() ? 1 : 0;
  };
  // Posted before the start, so it can run only if events are served while StartDeviceNotification
  // is still at work.
  Loop().Post([&served] { served.store(true); });
  script.present = true;
  script.Queue(script.Packet(UsbCommand::kReplyOk));  // the connect step's turbo request
  r->StartDeviceNotification();
  EXPECT_TRUE(r->Connected());
  EXPECT_EQ(events.Names, (std::vector<std::string>{"BeforeNotify", "AfterNotify"}));
}

TEST_F(UsbScriptedLifecycleTest, WhyAPluggedReceiverCannotBeOpenedIsToldBeforeTheWait) {
  const std::array<std::pair<int, const char*>, 2> cases{{
      {STOWMASTER_OPEN_PROBLEM_ACCESS_DENIED, "AccessDenied"},
      {STOWMASTER_OPEN_PROBLEM_BUSY, "Busy"},
  }};
  for (const auto& [problem, event] : cases) {
    // Clears the problem set by the round before; each round also has its own log, so the counts
    // start at zero.
    script.Reset();
    script.openProblem = problem;
    TEventLog log;
    auto r = script.MakeReceiver(false);
    log.Attach(*r);
    r->StartDeviceNotification();
    EXPECT_EQ(log.Names, (std::vector<std::string>{"BeforeNotify", event, "TryNotify"}));
    loop.Advance(1.0);
    loop.ProcessPendingEvents();
    // One event comes from the start and one from the single poll after it.
    EXPECT_EQ(log.Count(event), 2) << "each poll tells again";
  }
}

TEST_F(UsbScriptedLifecycleTest, DeviceChangesWithoutDeviceDataChangeNothing) {
  auto r = script.MakeReceiver(false);
  events.Attach(*r);
  r->StartDeviceNotification();
  // An arrival message with no device data attached. The second message does carry data, but its
  // device type is not the one acted on; both stay unhandled and lead to no connection.
  TWindowMessage bare{STOWMASTER_WM_DEVICECHANGE, STOWMASTER_DBT_DEVICEARRIVAL, {}, false};
  r->WindowProc(bare);
  TWindowMessage other = bare;
  other.Data.lParam = 1;
  other.Data.deviceType = 3;
  r->WindowProc(other);
  EXPECT_FALSE(bare.Handled);
  EXPECT_FALSE(other.Handled);
  EXPECT_FALSE(r->Connected());
}

}  // namespace
