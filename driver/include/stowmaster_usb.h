/* The C interface of the USB access library ("XP.DLL" / "Vista.DLL").
 *
 * The program loads the library at run time and looks every function below up by name. Text is
 * NUL-terminated and 8-bit; receiver paths use "\" and start at the root "\". Functions returning
 * int give nonzero for success unless said otherwise.
 *
 * Notices: the library reports transfer ends and device changes through a message window that the
 * program creates (StowmasterMessageWindow). The library calls window->post from any of its own
 * threads; the post function must hand the notice over to the program's event-loop thread and
 * return at once. Every notice travels by value, so nothing it carries points into the library. */
#ifndef STOWMASTER_USB_H
#define STOWMASTER_USB_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(STOWMASTER_USB_BUILDING)
#define STOWMASTER_USB_API __attribute__((visibility("default")))
#else
#define STOWMASTER_USB_API
#endif

/* Message numbers and parameters of the notices. */
enum {
  STOWMASTER_WM_COMMAND = 0x0111,
  STOWMASTER_WM_DEVICECHANGE = 0x0219,
  /* WM_DEVICECHANGE: wParam is the event. */
  STOWMASTER_DBT_DEVICEARRIVAL = 0x8000,
  STOWMASTER_DBT_DEVICEREMOVECOMPLETE = 0x8004,
  /* StowmasterNoticeData.deviceType of a device-change notice about a USB device interface. */
  STOWMASTER_DBT_DEVTYP_DEVICEINTERFACE = 5,
  /* WM_COMMAND: wParam is the item id passed when the transfer was started. */
  STOWMASTER_ITEM_FILE_SEND = 4000,
  STOWMASTER_ITEM_FILE_RECEIVE = 4001,
  /* WM_COMMAND: StowmasterNoticeData.lParam of a transfer that succeeded; any other value is a
   * failure. */
  STOWMASTER_TRANSFER_SUCCESS = 1
};

enum { STOWMASTER_DEVICE_NAME_SIZE = 256 };

/* UsbOpenProblem: why the last attempt to open a receiver failed. */
enum {
  STOWMASTER_OPEN_PROBLEM_NONE = 0,          /* none, or no receiver was attached */
  STOWMASTER_OPEN_PROBLEM_ACCESS_DENIED = 1, /* the system does not let this user open it */
  STOWMASTER_OPEN_PROBLEM_BUSY = 2,          /* another program has claimed it */
  STOWMASTER_OPEN_PROBLEM_NO_ANSWER = 3      /* it opened but did not answer READY */
};

/* UsbLockState: the lock the field's USB tools share so that two programs never drive the
 * receiver at once (an exclusive flock on /tmp/puppy). */
enum {
  STOWMASTER_LOCK_NONE = 0,    /* not taken: no receiver opened yet, or a library that takes none */
  STOWMASTER_LOCK_HELD = 1,    /* held, from the first opening until UsbReleaseReceiver */
  STOWMASTER_LOCK_BYPASSED = 2 /* its path is no plain file: the receiver is used without it */
};

/* What a notice carries besides its message number and wParam. Plain data, copied with the
 * notice. */
typedef struct StowmasterNoticeData {
  /* WM_COMMAND: STOWMASTER_TRANSFER_SUCCESS or a failure value. WM_DEVICECHANGE: 1 when the
   * notice carries device data (deviceType and deviceName), else 0. */
  intptr_t lParam;
  /* WM_DEVICECHANGE: STOWMASTER_DBT_DEVTYP_DEVICEINTERFACE; 0 for WM_COMMAND. */
  uint32_t deviceType;
  /* WM_DEVICECHANGE: the device's name, NUL-terminated; pass it to DeviceArrival/DeviceRemoval. */
  char deviceName[STOWMASTER_DEVICE_NAME_SIZE];
} StowmasterNoticeData;

typedef void (*StowmasterPostFunction)(void* context, uint32_t message, uintptr_t wParam,
                                       StowmasterNoticeData data);

/* The message-window handle. The library copies the struct itself when it is passed, so the
 * struct may be temporary; post and context must stay usable until the next InitDevice call or
 * the end of the process (a program whose window is gone makes post drop the notice). */
typedef struct StowmasterMessageWindow {
  StowmasterPostFunction post;
  void* context;
} StowmasterMessageWindow;

/* Device and session. A receiver counts as found only once it has answered READY: opening it
 * (configuration, interface, cleared endpoints), dropping replies an earlier session left, CANCEL
 * and READY run on the library's own thread and may take as long as the receiver's disk needs to
 * spin up (about 11 s). */
STOWMASTER_USB_API void InitDevice(void);
/* Registers the window for device-change notices. Nonzero: a receiver is present, opened and
 * answered now (no arrival notice follows for it); the call waits for that, so a program that
 * must not be held calls it off its window thread. Arrival notices come only for receivers
 * attached later. */
STOWMASTER_USB_API int StartPnpNotice(const StowmasterMessageWindow* window);
/* deviceName from an arrival notice, or NULL when polling. Nonzero: a receiver is open and has
 * answered. Otherwise opening one begins on the library's thread and the call returns at once;
 * when the receiver has answered, an arrival notice for it follows. */
STOWMASTER_USB_API int DeviceArrival(const char* deviceName);
/* deviceName from a removal notice. Closes the receiver when it is the one open. */
STOWMASTER_USB_API int DeviceRemoval(const char* deviceName);
/* Returns at once. Nonzero: a receiver is open and has answered. Otherwise opening one begins
 * as with DeviceArrival, and a later call (or the arrival notice) reports it. */
STOWMASTER_USB_API int TryDeviceOpen(void);
/* STOWMASTER_OPEN_PROBLEM_*: why the last opening failed. Not among the functions below that the
 * program must find: a library without it gives no reason. */
STOWMASTER_USB_API int UsbOpenProblem(void);
/* The program lets go of the receiver, in whatever state the link is: an opening under way
 * stops, a running transfer ends (its end notice is posted), the receiver is closed and the
 * shared lock released, so that another program can take the receiver. A later opening takes
 * the lock again. Not among the functions the program must find. */
STOWMASTER_USB_API void UsbReleaseReceiver(void);
/* STOWMASTER_LOCK_*; the lock's path into path (NUL-terminated when size > 0). A receiver whose
 * lock another program holds is not opened: UsbOpenProblem gives STOWMASTER_OPEN_PROBLEM_BUSY.
 * Not among the functions the program must find. */
STOWMASTER_USB_API int UsbLockState(char* path, uint32_t size);
/* How many receivers are attached now, opened or not; -1 when the library cannot tell. bus and
 * address (either may be NULL) get the place of the receiver open now, 0 when none is. Not among
 * the functions the program must find. */
STOWMASTER_USB_API int UsbReceiverCount(uint8_t* bus, uint8_t* address);
/* Nonzero while the library is opening a receiver (the session's first packets and READY, which
 * may take as long as its disk needs to spin up). Not among the functions the program must
 * find. */
STOWMASTER_USB_API int UsbOpening(void);
STOWMASTER_USB_API int GetDeviceVidPid(uint32_t* vendorId, uint32_t* productId);
STOWMASTER_USB_API int GetDeviceVersion(uint16_t* version);

/* Packets. */
/* Frames one request (length, check value, command, payload) and sends it. Replies still owed
 * to earlier requests are read and dropped first. */
STOWMASTER_USB_API int UsbCommandSend(uint32_t command, const uint8_t* payload, uint32_t length);
/* Sends bytes exactly as given. */
STOWMASTER_USB_API int UsbWrite(const uint8_t* data, uint32_t length);
/* Reads the packet that answers the request sent last into buffer, in the receiver's byte order
 * with the wire's pair swap undone; packets that answer no request are dropped, one that cannot
 * be read is stored as it came. Waits as long as that request may take. Returns the number of
 * bytes stored (at most maximum), 0 when nothing arrived. */
STOWMASTER_USB_API uint32_t UsbRead(uint8_t* buffer, uint32_t maximum);
STOWMASTER_USB_API uint16_t GetCrc16(const uint8_t* data, uint32_t length);
STOWMASTER_USB_API uint16_t Get16bit(const uint8_t* address);
STOWMASTER_USB_API uint32_t Get24bit(const uint8_t* address);
STOWMASTER_USB_API uint32_t Get32bit(const uint8_t* address);
STOWMASTER_USB_API void Put16bit(uint8_t* address, uint16_t value);
STOWMASTER_USB_API void Put24bit(uint8_t* address, uint32_t value);
STOWMASTER_USB_API void Put32bit(uint8_t* address, uint32_t value);

/* Dates: Modified Julian Day numbers; weekday 0 is Sunday. */
STOWMASTER_USB_API void ExtractMjd(uint16_t mjd, uint16_t* year, uint8_t* month, uint8_t* day,
                                   uint8_t* weekday);
STOWMASTER_USB_API uint16_t MakeMjd(uint16_t year, uint8_t month, uint8_t day);

/* Background transfers. Nonzero: started; the end comes as WM_COMMAND (wParam = itemId,
 * lParam = STOWMASTER_TRANSFER_SUCCESS or failure) posted to window. One transfer at a time.
 * TURBO is switched on only for a file of at least 1 MiB, and only when \DataFiles shows no
 * recording that may be under way (a ".rec" modified within the last 24 hours, or one without a
 * date); it is switched off again after the transfer, however it ended. A download whose size is
 * not known goes without turbo. A receiver keeps the old tail of a file that an upload
 * overwrites: the caller deletes an existing file of that name first. A download writes into the
 * file at localPath from its start and makes no other: putting it in place is the caller's (the
 * program hands a temporary file of its own, as /proc/self/fd/N). */
STOWMASTER_USB_API int UsbTaskFileSend(const char* receiverPath, const char* localPath,
                                       const StowmasterMessageWindow* window, uint32_t itemId);
STOWMASTER_USB_API int UsbTaskFileReceive(const char* localPath, const char* receiverPath,
                                          const StowmasterMessageWindow* window, uint32_t itemId);
/* As UsbTaskFileReceive, with the file's size as the receiver listed it, for the turbo rule. Not
 * among the functions the program must find. */
STOWMASTER_USB_API int UsbTaskFileReceiveSized(const char* localPath, const char* receiverPath,
                                               const StowmasterMessageWindow* window,
                                               uint32_t itemId, uint64_t size);
/* Resuming transfers are not offered: these return 0 and start nothing. */
STOWMASTER_USB_API int UsbTaskFileSendPosi(const char* receiverPath, const char* localPath,
                                           const StowmasterMessageWindow* window, uint32_t itemId,
                                           uint64_t offset);
STOWMASTER_USB_API int UsbTaskFileReceivePosi(const char* localPath, const char* receiverPath,
                                              const StowmasterMessageWindow* window,
                                              uint32_t itemId, uint64_t offset);
/* Asks the running transfer to stop; it ends with a failure notice. */
STOWMASTER_USB_API int UsbTaskCancel(void);
/* Percent done (0..100) of the running or last transfer. */
STOWMASTER_USB_API int UsbTaskGetPercent(void);

/* The 25 functions the program looks up, for tables of names: X(name), one a line, which the
 * formatter would fold. */
/* clang-format off */
#define STOWMASTER_USB_FUNCTIONS(X) \
  X(InitDevice)             \
  X(StartPnpNotice)         \
  X(DeviceArrival)          \
  X(DeviceRemoval)          \
  X(TryDeviceOpen)          \
  X(GetDeviceVidPid)        \
  X(GetDeviceVersion)       \
  X(UsbCommandSend)         \
  X(UsbWrite)               \
  X(UsbRead)                \
  X(GetCrc16)               \
  X(Get16bit)               \
  X(Get24bit)               \
  X(Get32bit)               \
  X(Put16bit)               \
  X(Put24bit)               \
  X(Put32bit)               \
  X(ExtractMjd)             \
  X(MakeMjd)                \
  X(UsbTaskFileSend)        \
  X(UsbTaskFileReceive)     \
  X(UsbTaskFileSendPosi)    \
  X(UsbTaskFileReceivePosi) \
  X(UsbTaskCancel)          \
  X(UsbTaskGetPercent)
/* clang-format on */

#ifdef __cplusplus
}
#endif

#endif
