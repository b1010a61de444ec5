#pragma once
#include <memory>

#include "receiver/UsbComponentOps.h"

class TTopfieldReceiver;

// Makes the receiver component with its event handler and wires the events; the result holds
// both, and the USB link works through it. The component loads the USB access library chosen
// (usb/UsbLibrary.h), whose name the settings repeat for the log.
std::shared_ptr<TUsbComponentOps> MakeUsbComponent(const TLinkSettings& settings);
// The same around a component that exists already (tests make one over their own library).
std::shared_ptr<TUsbComponentOps> MakeUsbComponent(std::shared_ptr<TTopfieldReceiver> receiver);

// Makes the USB links create their components through MakeUsbComponent. Called once at program
// start.
void InstallUsbComponent();
