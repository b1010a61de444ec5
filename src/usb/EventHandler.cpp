/*
 * Turns the USB receiver's notifications into messages, log lines and transfer results, and
 * restarts a run that stopped to wait for a receiver. SetParkedRun supplies the callbacks that
 * tell whether the run has stopped and that continue it. When a device is found, a parked run
 * resumes at once; if the run is still going, a timer watches for it to stop and then tests the
 * receiver.
 */
#include "usb/EventHandler.h"

#include <utility>

#include "toolkit/EventLoop.h"
#include "toolkit/ProcessExit.h"
#include "ui/DisplayRunState.h"
#include "ui/MessagePanes.h"
#include "usb/TopfieldReceiver.h"
#include "usb/UsbRunState.h"

const char* const kUsbAccessDeniedText =
    "Toppy found, but it cannot be opened: permission denied - Stowmaster's udev rule "
    "/usr/lib/udev/rules.d/60-stowmaster-toppy.rules gives access; with it in place, run "
    "\"sudo udevadm control --reload-rules && sudo udevadm trigger\"";
const char* const kUsbBusyText =
    "Toppy found, but another program is using it - close the other program that talks to the "
    "Toppy";

const char* const kUsbRemovedText =
    "The USB connection to the Toppy was lost: the receiver was unplugged or switched off";

namespace {

constexpr int kParkWatchMs = 200;

TParkedRun parkedRun;

// Without a Stopped callback the run counts as still going, so nothing is resumed.
bool RunStopped() {
  return parkedRun.Stopped && parkedRun.Stopped();
}

bool RunParked() {
  return RunStopped() && UsbRun.WaitingForReceiver;
}

void ResumeRun() {
  // Cleared before Continue, so that a run which starts waiting again inside that call keeps its
  // new flag.
  UsbRun.WaitingForReceiver = false;
  if (parkedRun.Continue) parkedRun.Continue();
}

}  // namespace

void SetParkedRun(TParkedRun run) {
  parkedRun = std::move(run);
}

TEventHandler::TEventHandler() {
  parkWatch_.SetInterval(kParkWatchMs);
  // The check runs from the loop's queue, never inside the timer: the resumed run releases the
  // link, and this object with it.
  parkWatch_.OnTimer = [this] {
    // The handler must be owned by a shared_ptr, or the weak pointer is empty and the check does
    // nothing. The lock keeps the handler alive until ResumeIfAnswering returns.
    Loop().Post([self = weak_from_this()] {
      if (auto handler = self.lock()) handler->ResumeIfAnswering();
    });
  };
}

void TEventHandler::HandleDeviceRemoved(TTopfieldReceiver&) {
  removed_ = true;
}

std::string TEventHandler::TakeLinkFailure() {
  // Reading clears the mark, so one removal is reported once; with no removal the result is empty.
  return std::exchange(removed_, false) ? kUsbRemovedText : "";
}

void TEventHandler::Watch(std::weak_ptr<TTopfieldReceiver> receiver) {
  receiver_ = std::move(receiver);
}

void TEventHandler::HandleBeforeNotify(TTopfieldReceiver&) {
  ShowProgressMsg("Trying to detect Topfield device...", true, DisplayRun.MsgTime);
}

void TEventHandler::HandleTryNotify(TTopfieldReceiver&) {
  ShowProgressMsg("Waiting for Topfield device...", false, DisplayRun.MsgTime);
}

void TEventHandler::HandleAfterNotify(TTopfieldReceiver&) {
  // A new detection ends the old problem, so the same text may be reported again later.
  reportedProblem_ = nullptr;
  ShowProgressMsg("Topfield device found. Ready to proceed.", false, DisplayRun.MsgTime);
  if (RunParked()) {
    parkWatch_.SetEnabled(false);
    ResumeRun();
  } else if (!RunStopped()) {
    WatchForPark();
  }
}

void TEventHandler::HandleCopyFinished(TTopfieldReceiver&) {
  // The argument tells whether the copy failed.
  if (OnTransferEnd) OnTransferEnd(false);
}

void TEventHandler::HandleCopyFailed(TTopfieldReceiver&) {
  if (OnTransferEnd) OnTransferEnd(true);
}

void TEventHandler::HandleAccessDenied(TTopfieldReceiver&) {
  ReportOpenProblem(kUsbAccessDeniedText);
}

void TEventHandler::HandleBusy(TTopfieldReceiver&) {
  ReportOpenProblem(kUsbBusyText);
}

// Said once for as long as the problem stays: when device notification starts it comes just
// before the communication check's own report; a parked run also gets its help line again.
void TEventHandler::ReportOpenProblem(const char* text) {
  // Compares addresses, not characters, which works because both callers pass one of the constants
  // above. A change from denied to busy is still reported.
  if (reportedProblem_ == text) return;
  // Set before the message is shown, since showing it runs the event loop and the same
  // notification could arrive again meanwhile.
  reportedProblem_ = text;
  ShowProgressMsg(text, true, -1);
  if (RunParked()) ShowHelpText("If you correct the problem installation will proceed");
}

void TEventHandler::HandleError(TTopfieldReceiver&, const std::string& message) {
  ShowProgressMsg(message, true, 5);
}

void TEventHandler::HandleLockBypassed(TTopfieldReceiver&, const std::string& path) {
  AddLogLine("\"" + path + "\" is not a plain file - the Toppy is used without the shared lock");
}

void TEventHandler::HandleSeveralReceivers(TTopfieldReceiver&, int count, int bus, int address) {
  AddLogLine(std::to_string(count) + " Toppys are attached - using the one at bus " +
             std::to_string(bus) + " address " + std::to_string(address) + "; unplug the others");
}

void TEventHandler::WatchForPark() {
  parkWatch_.SetEnabled(true);
}

// Once the run has stopped, a parked run goes on if the receiver that was found answers the
// same test the communication check made.
void TEventHandler::ResumeIfAnswering() {
  // While the run is still going the watch stays on and looks again at the next tick.
  if (!RunStopped()) return;
  parkWatch_.SetEnabled(false);
  // The run stopped without waiting for a receiver, so there is nothing to resume.
  if (!UsbRun.WaitingForReceiver) return;
  const std::shared_ptr<TTopfieldReceiver> receiver = receiver_.lock();
  if (!receiver || !receiver->Connected()) return;
  bool answers = false;
  try {
    answers = receiver->DirectoryExists("\\ProgramFiles");
  } catch (const EProcessExit&) {
    // Passed on ahead of the general clause, so that a request to end the process is not taken for
    // a receiver that fails to answer. Other standard exceptions leave answers false and the run
    // parked.
    throw;
  } catch (const std::exception&) {
  }
  if (answers) ResumeRun();
}
