#pragma once
// Fixtures for the USB component: a package folder with the simulator installed as "XP.DLL",
// the simulator's control functions, and a scripted receiver for hostile replies.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "usb/TopfieldReceiver.h"

// The simulator's control functions, found in the copy the component loads.
struct TSimControl {
  int (*SetDisk)(const char*) = nullptr;
  int (*Plug)() = nullptr;
  void (*Unplug)() = nullptr;
  int (*SetFault)(const char*) = nullptr;
  void (*SetRate)(uint64_t) = nullptr;
  int (*Turbo)() = nullptr;
};

// The names of the events a component raised, in order.
struct TEventLog {
  std::vector<std::string> Names;
  void Attach(TTopfieldReceiver& receiver);
  bool Has(const std::string& name) const;
  int Count(const std::string& name) const;
};

class TUsbTest : public TRunTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A component over the simulator in the package folder, its events logged.
  std::shared_ptr<TTopfieldReceiver> MakeReceiver();
  // One that is connected to a plugged-in receiver.
  std::shared_ptr<TTopfieldReceiver> ConnectedReceiver();
  // A file on the simulated receiver's disk, by receiver path without the root ("ProgramFiles/A").
  std::filesystem::path OnDisk(const std::string& relative) const;
  void WaitFor(const std::function<bool()>& condition);

  std::filesystem::path disk;
  TSimControl sim;
  TEventLog events;
  std::vector<std::shared_ptr<TTopfieldReceiver>> made;
};

// Whole runs over the simulated receiver: the settings choose USB and show no set-up screen, and
// the real transfer threads get their moments.
class TUsbRunTest : public TUsbTest {
 protected:
  void SetUp() override;
};

// A receiver that answers from a script: each UsbRead takes the next queued packet. The byte
// order, check value and dates are the simulator library's own routines.
class TScriptedReceiver {
 public:
  static TScriptedReceiver& Current();
  void Reset();

  // A packet in the receiver's byte order with a correct check value.
  std::vector<uint8_t> Packet(uint32_t command, const std::vector<uint8_t>& payload = {});
  // The simulator library, for its byte order, check value and date routines.
  const TUsbLibrary& Library();
  struct TEntry {
    std::string Name;
    uint8_t Type = 2;
    uint32_t Attr = 0;  // top 8 bits of the attribute word
    uint16_t Mjd = 60369;
    uint8_t Hour = 12, Minute = 30, Second = 44;
    uint64_t Size = 0;
  };
  static std::vector<uint8_t> Entries(const std::vector<TEntry>& entries);
  // A listing answered by one ListEntries packet and ListEnd.
  void QueueListing(const std::vector<TEntry>& entries);
  void Queue(std::vector<uint8_t> packet) { replies.push_back(std::move(packet)); }

  // The component over this script; connected when present is true.
  std::shared_ptr<TTopfieldReceiver> MakeReceiver(bool present = true);

  std::deque<std::vector<uint8_t>> replies;
  struct TSent {
    uint32_t Command;
    std::vector<uint8_t> Payload;
  };
  std::vector<TSent> sent;
  bool sendOk = true;
  bool present = true;
  bool idsOk = true;
  int openProblem = STOWMASTER_OPEN_PROBLEM_NONE;
  // When set, StartPnpNotice answers with it: a library that takes its time to open.
  std::function<int()> startPnp;
  int tryDeviceOpenCalls = 0;
  int deviceRemovalCalls = 0;
  int transferStarts = 0;
  std::vector<std::string> uploads;  // the receiver path of each upload started
  std::shared_ptr<const TUsbLibrary> simLibrary;
};

// A test against the scripted receiver: a component made over the script, connected, and the
// script cleared again when the test ends.
class TScriptedReceiverTest : public TRunTest {
 protected:
  void SetUp() override {
    TRunTest::SetUp();
    receiver = script.MakeReceiver();
  }
  void TearDown() override {
    receiver.reset();
    script.Reset();
    TRunTest::TearDown();
  }
  TScriptedReceiver& script = TScriptedReceiver::Current();
  std::shared_ptr<TTopfieldReceiver> receiver;
};

// Text of a sent payload up to its NUL.
std::string PayloadText(const std::vector<uint8_t>& payload, std::size_t from = 0);
