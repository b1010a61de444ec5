// The engine of the installed library: a real receiver over libusb.
#include "EngineInstance.h"
#include "LibusbTransport.h"

namespace stowmaster::usb {

Engine& TheEngine() {
  static Engine engine(std::make_unique<LibusbTransport>());
  return engine;
}

}  // namespace stowmaster::usb
