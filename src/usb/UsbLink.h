#pragma once
#include <string>
#include <vector>

// The folders the USB access library is looked for in, in order: the package folder, the
// executable's folder, the install's library folders (InstalledUsbLibraryFolders).
std::vector<std::string> UsbLibraryFolders(const std::string& packageFolder);
