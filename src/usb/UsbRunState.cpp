/*
 * Defines the single shared run state, which starts with no run waiting.
 */
#include "usb/UsbRunState.h"

TUsbRunState UsbRun;
