#pragma once

// Chooses the USB access library that the next USB link loads: "Vista.DLL" or "XP.DLL".
void SelectUsbLibrary(bool useVistaDriver);
