#pragma once
// An engine talking to a simulated receiver whose disk is a scratch folder.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Engine.h"
#include "ScratchFolder.h"
#include "SimTransport.h"
#include "TestWindow.h"

class SimEngineTest : public ::testing::Test {
 protected:
  SimEngineTest() {
    auto transport = std::make_unique<stowmaster::sim::SimTransport>();
    sim_ = transport.get();
    sim_->SetDisk(disk_.Path().string());
    stowmaster::usb::EngineTimings timings;
    timings.link.cancelGapMs = 5;
    engine_ = std::make_unique<stowmaster::usb::Engine>(std::move(transport), timings);
  }

  // Plugs the receiver in and starts device notification, as the program does.
  void Connect() {
    ASSERT_TRUE(sim_->Plug());
    ASSERT_TRUE(engine_->StartPnpNotice(window_.Handle()));
  }

  // Opens the receiver an arrival notice named, as the program does.
  bool OpenOnArrival(const char* name) {
    return ::OpenOnArrival(
        window_, [this](const char* n) { return engine_->DeviceArrival(n) ? 1 : 0; }, name);
  }

  // Runs one transfer to its end notice; the notice's success, or nothing when none came.
  std::optional<bool> Upload(const std::string& receiverPath, const std::string& localPath) {
    if (!engine_->StartUpload(receiverPath.c_str(), localPath.c_str(), window_.Handle(), 4000))
      return std::nullopt;
    return Outcome(4000);
  }
  std::optional<bool> Download(const std::string& localPath, const std::string& receiverPath) {
    if (!engine_->StartDownload(localPath.c_str(), receiverPath.c_str(), window_.Handle(), 4001))
      return std::nullopt;
    return Outcome(4001);
  }
  std::optional<bool> Outcome(uint32_t itemId) {
    const auto notice = window_.WaitFor(STOWMASTER_WM_COMMAND, itemId);
    if (!notice) return std::nullopt;
    return notice->data.lParam == STOWMASTER_TRANSFER_SUCCESS;
  }

  ScratchFolder disk_;   // the receiver's disk
  ScratchFolder local_;  // the PC's side
  TestWindow window_;
  stowmaster::sim::SimTransport* sim_ = nullptr;
  std::unique_ptr<stowmaster::usb::Engine> engine_;
};
