#pragma once
#include <memory>

#include "receiver/UsbLinkOps.h"

class TTopfieldReceiver;

// Makes the receiver component with its event handler and wires the events; the result holds
// both, and the facade works through it.
std::shared_ptr<TUsbLinkOps> MakeUsbLink();
// The same around a component that exists already (tests make one over their own library).
std::shared_ptr<TUsbLinkOps> MakeUsbLink(std::shared_ptr<TTopfieldReceiver> receiver);

// Makes the facade create its USB links through MakeUsbLink. Called once at program start.
void InstallUsbLink();
