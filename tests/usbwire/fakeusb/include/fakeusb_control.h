/* Control functions of the fake receiver behind the libusb functions, for tests. A library built
 * with the fake in place of libusb-1.0 exports these beside its own functions. */
#ifndef FAKEUSB_CONTROL_H
#define FAKEUSB_CONTROL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FAKEUSB_API __attribute__((visibility("default")))

/* The folder that holds the receiver's disk. Nonzero: it is a folder. */
FAKEUSB_API int FakeUsbSetDisk(const char* folder);
/* The disk's size in KiB (free space is this less what its files hold). */
FAKEUSB_API void FakeUsbSetCapacityKiB(uint64_t kib);
/* One field behaviour by name, "none" for none. Nonzero: known. Set it before plugging in. */
FAKEUSB_API int FakeUsbSetQuirk(const char* name);
/* Attaches the receiver (a hotplug arrival). Nonzero: attached; a receiver needs a disk. */
FAKEUSB_API int FakeUsbPlug(void);
/* Detaches it: every transfer fails with LIBUSB_ERROR_NO_DEVICE, a hotplug removal follows. */
FAKEUSB_API void FakeUsbUnplug(void);
/* A restart (firmware crash, power dip): once the occurrence-th request of this command from now
 * on has been carried out, its answer is lost and the receiver leaves the bus; it comes back as
 * a new device at a new address after returnMs (scaled like the library's time-outs), never
 * when returnMs is negative. */
FAKEUSB_API void FakeUsbRestartAfter(uint32_t command, int occurrence, int returnMs);
/* Further receivers attached beside this one (listed after it, at addresses 100 on); none of
 * them can be opened. 0 for none. */
FAKEUSB_API void FakeUsbSetOtherReceivers(int count);
/* The protocol rules broken towards the receiver so far, one a line, into buffer (always
 * NUL-terminated when size > 0). Returns how many. */
FAKEUSB_API int FakeUsbViolations(char* buffer, size_t size);
FAKEUSB_API void FakeUsbClearViolations(void);
/* Nonzero while the receiver is in turbo mode, or in a file transfer. */
FAKEUSB_API int FakeUsbTurbo(void);
FAKEUSB_API int FakeUsbInTransfer(void);
/* How many packets of this command the receiver has taken. */
FAKEUSB_API int FakeUsbCount(uint32_t command);

#ifdef __cplusplus
}
#endif

#endif
