// Steps of the run that are not built yet; each is replaced by its real file as it lands.
#include "usb/UsbLibrary.h"

void SelectUsbLibrary(bool) {}
