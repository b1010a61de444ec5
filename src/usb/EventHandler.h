#pragma once
#include <functional>
#include <memory>
#include <string>

#include "toolkit/Timer.h"

class TTopfieldReceiver;

// The handlers of the USB component's events. Made with the component and held with it by the
// USB link for as long as the link holds the component.
class TEventHandler : public std::enable_shared_from_this<TEventHandler> {
 public:
  TEventHandler();

  // The component whose events these are, looked at once a parked run may go on; the link
  // holds it, this handler only watches it.
  void Watch(std::weak_ptr<TTopfieldReceiver> receiver);

  void HandleBeforeNotify(TTopfieldReceiver& sender);
  void HandleTryNotify(TTopfieldReceiver& sender);
  // Shows that the receiver was found and resumes a run that is parked waiting for it.
  void HandleAfterNotify(TTopfieldReceiver& sender);
  void HandleCopyFinished(TTopfieldReceiver& sender);
  void HandleCopyFailed(TTopfieldReceiver& sender);
  // A receiver is plugged in that this user may not open, or that another program holds: says
  // what to do.
  void HandleAccessDenied(TTopfieldReceiver& sender);
  void HandleBusy(TTopfieldReceiver& sender);
  // An error raised while the component handled a notice, in place of an error box.
  void HandleError(TTopfieldReceiver& sender, const std::string& message);
  // The field's shared lock at path cannot be used: the log says so.
  void HandleLockBypassed(TTopfieldReceiver& sender, const std::string& path);
  // Several receivers are attached: the log names the one in use.
  void HandleSeveralReceivers(TTopfieldReceiver& sender, int count, int bus, int address);
  // The receiver went away: the next failure the run reports is preceded by that cause.
  void HandleDeviceRemoved(TTopfieldReceiver& sender);
  // The line for a removal since the last call, once; empty when there was none.
  std::string TakeLinkFailure();

  // Told when a background transfer ends, failed or not; the link above keeps the flags that
  // the copy waits on.
  std::function<void(bool failed)> OnTransferEnd;

 private:
  void ReportOpenProblem(const char* text);
  void WatchForPark();
  void ResumeIfAnswering();

  // A receiver found while the communication check was still reporting comes too early to
  // resume the run; this watch resumes it once the run has parked.
  TTimer parkWatch_;
  std::weak_ptr<TTopfieldReceiver> receiver_;
  const char* reportedProblem_ = nullptr;
  bool removed_ = false;
};

// Shown when a receiver is attached but cannot be opened for lack of permission, or because
// another program holds it.
extern const char* const kUsbAccessDeniedText;
extern const char* const kUsbBusyText;
extern const char* const kUsbRemovedText;

// What a parked run is to this layer, which the program's entry supplies so that this layer
// stays below the run and its window.
struct TParkedRun {
  // The run has stopped and shows its end (a run that waits for its receiver is parked then).
  std::function<bool()> Stopped;
  // The rest of the run once its receiver is found: the window leaves its end, the failure of
  // the first attempt is cleared, the statements run, then the wrap-up.
  std::function<void()> Continue;
};
void SetParkedRun(TParkedRun run);
