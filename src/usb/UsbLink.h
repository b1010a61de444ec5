#pragma once
#include <memory>
#include <string>
#include <vector>

#include "receiver/UsbLinkOps.h"

class TTopfieldReceiver;
class TEventHandler;

// The folders the USB access library is looked for in, in order: the package folder, the
// executable's folder, the install's library folders (InstalledUsbLibraryFolders).
std::vector<std::string> UsbLibraryFolders();

// Makes the receiver component with its event handler, wires the events, and keeps both in
// the run state; the facade works through the result.
std::shared_ptr<TUsbLinkOps> MakeUsbLink();
// The same around a component that exists already (tests make one over their own library).
std::shared_ptr<TUsbLinkOps> MakeUsbLink(std::shared_ptr<TTopfieldReceiver> receiver);

// Makes the facade create its USB links through MakeUsbLink. Called once at program start.
void InstallUsbLink();
