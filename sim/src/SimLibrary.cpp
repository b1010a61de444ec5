// The simulator library: the engine over a simulated receiver, set up from the environment, and
// the control functions tests call.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "EngineInstance.h"
#include "SimTransport.h"
#include "receiver_sim.h"

namespace stowmaster::usb {
namespace {

// Does not own the transport; it is set while TheEngine builds the engine, so reach it through
// Sim().
sim::SimTransport* gSim = nullptr;

// Negative numbers are refused like other bad text, which leaves a negative fallback free to mean
// "not set".
long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 0) {
    std::fprintf(stderr, "receiver-sim: %s=\"%s\" is not a number; ignored\n", name, text);
    return fallback;
  }
  return value;
}

// The disk is set before plugging, because a receiver without one cannot be plugged; rate and
// fault are also in place before the receiver can appear.
std::unique_ptr<sim::SimTransport> TransportFromEnvironment() {
  auto transport = std::make_unique<sim::SimTransport>();
  if (const char* disk = std::getenv("STOWMASTER_SIM_DISK"); disk != nullptr && *disk != '\0')
    transport->SetDisk(disk);
  transport->SetRate(static_cast<uint64_t>(EnvNumber("STOWMASTER_SIM_RATE", 0)));
  if (const char* name = std::getenv("STOWMASTER_SIM_FAULT"); name != nullptr) {
    sim::SimFault fault = sim::SimFault::kNone;
    if (sim::ParseFault(name, fault)) {
      transport->SetFault(fault);
    } else {
      std::fprintf(stderr, "receiver-sim: unknown STOWMASTER_SIM_FAULT \"%s\"; ignored\n", name);
    }
  }
  // -1 tells an unset variable from 0, which still goes through PlugAfter instead of plugging at
  // once.
  const long plugAfter = EnvNumber("STOWMASTER_SIM_PLUG_AFTER_MS", -1);
  if (plugAfter >= 0) {
    transport->PlugAfter(static_cast<int>(plugAfter));
  } else {
    transport->Plug();  // no effect without a disk: then no receiver is ever there
  }
  return transport;
}

// A simulated receiver has no firmware that needs a long pause between cancels.
EngineTimings SimTimings() {
  EngineTimings timings;
  timings.link.cancelGapMs = 20;
  return timings;
}

}  // namespace

// The engine is built on the first call, from the environment as it is then; later changes to the
// variables have no effect.
Engine& TheEngine() {
  static Engine engine = [] {
    auto transport = TransportFromEnvironment();
    // The pointer is taken before the move empties transport; moving a unique_ptr leaves the
    // object at its address.
    gSim = transport.get();
    return Engine(std::move(transport), SimTimings());
  }();
  return engine;
}

}  // namespace stowmaster::usb

namespace {

stowmaster::sim::SimTransport& Sim() {
  // Called for its side effect: it makes sure that gSim is set, even when a control function is
  // the first call into the library.
  stowmaster::usb::TheEngine();
  return *stowmaster::usb::gSim;
}

}  // namespace

extern "C" {

int SimSetDisk(const char* folder) {
  struct stat info {};
  if (folder == nullptr || stat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) return 0;
  Sim().SetDisk(folder);
  return 1;
}

int SimPlug(void) {
  return Sim().Plug();
}
void SimUnplug(void) {
  Sim().Unplug();
}

int SimSetFault(const char* name) {
  stowmaster::sim::SimFault fault = stowmaster::sim::SimFault::kNone;
  // NULL becomes the empty name, which means "none". An unknown name returns before Sim(), so the
  // fault in force stays.
  if (!stowmaster::sim::ParseFault(name ? name : "", fault)) return 0;
  Sim().SetFault(fault);
  return 1;
}

void SimSetRate(uint64_t bytesPerSecond) {
  Sim().SetRate(bytesPerSecond);
}
int SimTurbo(void) {
  return Sim().Turbo();
}

}  // extern "C"
