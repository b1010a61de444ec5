/* Control functions of the receiver simulator library "receiver-sim.so", for tests. The library
 * also exports the USB access library's functions (stowmaster_usb.h).
 *
 * Loaded by the program in place of the USB library, it takes its set-up from the environment:
 *   STOWMASTER_SIM_DISK           folder served as the receiver's disk (without it: no receiver)
 *   STOWMASTER_SIM_PLUG_AFTER_MS  the receiver arrives that long after device notification
 *                                 starts (without it: present at once)
 *   STOWMASTER_SIM_RATE           link rate in bytes per second (without it: unlimited)
 *   STOWMASTER_SIM_FAULT          one fault by name (see SimSetFault) */
#ifndef RECEIVER_SIM_H
#define RECEIVER_SIM_H

#include <stdint.h>

#include "stowmaster_usb.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The folder served as the receiver's disk. Nonzero: it is a folder. */
STOWMASTER_USB_API int SimSetDisk(const char* folder);
/* Attaches the receiver (an arrival notice once device notification runs). Nonzero: plugged; a
 * receiver without a disk cannot be plugged. */
STOWMASTER_USB_API int SimPlug(void);
/* Detaches it: a running transfer fails, a removal notice is posted. */
STOWMASTER_USB_API void SimUnplug(void);
/* "none" (or NULL), "bad-check", "short-reply", "wrong-command", "refuse-turbo", "slow-link",
 * "remove-during-transfer", "no-reply", "remove-during-upload", "disk-full", "low-space",
 * "refuse-rename", "remove-at-rename", "busy", "access-denied". Nonzero: known. */
STOWMASTER_USB_API int SimSetFault(const char* name);
/* Link rate in bytes per second; 0 is unlimited. */
STOWMASTER_USB_API void SimSetRate(uint64_t bytesPerSecond);
/* Nonzero while the receiver is in turbo mode. */
STOWMASTER_USB_API int SimTurbo(void);

#define RECEIVER_SIM_FUNCTIONS(X) \
  X(SimSetDisk) X(SimPlug) X(SimUnplug) X(SimSetFault) X(SimSetRate) X(SimTurbo)

#ifdef __cplusplus
}
#endif

#endif
