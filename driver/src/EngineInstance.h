#pragma once
// The one engine of a loaded library. Each library defines it with its own transport.
#include "Engine.h"

namespace stowmaster::usb {

Engine& TheEngine();

}  // namespace stowmaster::usb
