#include "receiver/ReceiverLink.h"

#include <utility>

#include "app/RunState.h"
#include "ftp/ToppyFTP.h"
#include "receiver/CopyPaths.h"
#include "receiver/DemoCopy.h"
#include "receiver/LinkObjects.h"
#include "receiver/LinkShield.h"
#include "receiver/UsbLinkOps.h"
#include "toolkit/LocalFiles.h"
#include "ui/MessagePanes.h"

namespace {

// One file operation: the demonstration answer in mode 0, else the link's answer, shielded.
// A USB link that was released (after a firmware hand-over) answers false with the
// operation's failure message: nothing may use the released component.
template <class TUsbCall, class TFtpCall>
bool Dispatch(const char* failureText, bool demoResult, bool fixedResult, TUsbCall usbCall,
              TFtpCall ftpCall) {
  switch (RunState.CommsMode) {
    case 1: {
      const bool result = UsbLink() != nullptr ? fixedResult : false;
      return Shielded(failureText, result, [&] { return usbCall(UsbComponent()); });
    }
    case 2:
      return Shielded(failureText, fixedResult, [&] { return ftpCall(FtpLink()); });
    default:
      return demoResult;
  }
}

// The link is handed local paths in the system's form.
std::string ForLink(const std::string& path) {
  if (IsReceiverSide(path)) return path;
  return NativeLocalPath(path).value_or(path);
}

bool DirectoryTest(const std::string& receiverPath, bool resultAfterException) {
  std::string path = receiverPath;
  if (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return Dispatch(
      "DirectoryExists exception failure", false, resultAfterException,
      [&](TUsbLinkOps& usb) { return usb.DirectoryExists(path); },
      [&](TToppyFTP& ftp) { return ftp.DirectoryExists(path); });
}

}  // namespace

bool ToppyDirectoryExists(const std::string& receiverPath) {
  return DirectoryTest(receiverPath, true);
}

bool ToppyDirectoryFound(const std::string& receiverPath) {
  return DirectoryTest(receiverPath, false);
}

bool ToppyFileExists(const std::string& receiverPath) {
  return Dispatch(
      "FileExists exception failure", false, true,
      [&](TUsbLinkOps& usb) { return usb.FileExists(receiverPath); },
      [&](TToppyFTP& ftp) { return ftp.FileExists(receiverPath); });
}

bool ToppyCreateDir(const std::string& receiverPath) {
  return Dispatch(
      "CreateDir exception failure", false, true,
      [&](TUsbLinkOps& usb) { return usb.CreateDir(receiverPath); },
      [&](TToppyFTP& ftp) { return ftp.MkDir(receiverPath); });
}

bool ToppyRemoveDir(const std::string& receiverPath) {
  return Dispatch(
      "RemoveDir exception failure", false, true,
      [&](TUsbLinkOps& usb) { return usb.RemoveDir(receiverPath); },
      [&](TToppyFTP& ftp) { return ftp.RmDir(receiverPath); });
}

bool ToppyDeleteFile(const std::string& receiverPath) {
  return Dispatch(
      "Delete file exception failure", false, false,
      [&](TUsbLinkOps& usb) { return usb.DeleteFile(receiverPath); },
      [&](TToppyFTP& ftp) { return ftp.DeleteFile(receiverPath); });
}

bool ToppyCopyFile(const std::string& source, const std::string& destination) {
  if (RunState.CommsMode != 1 && RunState.CommsMode != 2) {
    StartDemoCopy();
    return true;
  }
  const std::string from = ForLink(source);
  const std::string to = ForLink(destination);
  const bool started = Dispatch(
      "File copy exception failure", true, false,
      [&](TUsbLinkOps& usb) { return usb.CopyFile(from, to); },
      [&](TToppyFTP& ftp) { return ftp.CopyFile(from, to); });
  // Over FTP the transfer is over when the call returns, whatever it answered.
  if (RunState.CommsMode == 2) RunState.CopyFinished = true;
  return started;
}

int ToppyCopyProgress() {
  switch (RunState.CommsMode) {
    case 1:
      if (UsbLink() == nullptr) {
        // The component is gone, and with it any end notice: the copy cannot finish well.
        RunState.CopyFailed = true;
        RunState.CopyFinished = true;
        return 0;
      }
      try {
        return UsbLink()->CopyPercent();
      } catch (const EProcessExit&) {
        throw;
      } catch (...) {
        return 0;
      }
    case 2:
      return 100;
    default:
      return DemoCopyStep();
  }
}

// Asking costs one exchange and reports nothing: when it fails, the copy goes ahead unchecked,
// and a full disk still cannot harm the file it replaces.
std::optional<uint64_t> ToppyFreeSpace() {
  if (RunState.CommsMode != 1 || UsbLink() == nullptr) return std::nullopt;
  try {
    return UsbLink()->FreeSpace();
  } catch (const EProcessExit&) {
    throw;
  } catch (...) {
    return std::nullopt;
  }
}

std::string ToppyLeftUnderTemporaryName() {
  try {
    if (RunState.CommsMode == 1 && UsbLink() != nullptr) return UsbLink()->LeftUnderTemporaryName();
    if (RunState.CommsMode == 2 && RunState.ToppyFtp)
      return RunState.ToppyFtp->LeftUnderTemporaryName();
  } catch (const EProcessExit&) {
    throw;
  } catch (...) {
  }
  return {};
}

bool AnyFileExists(const std::string& path) {
  if (IsReceiverSide(path)) return ToppyFileExists(path);
  return LocalFileExists(path);
}

void ToppyReset() {
  bool done = true;
  if (!RunState.TestMode && RunState.CommsMode == 1)
    done = ShieldedStep("Reboot exception failure", [] { UsbComponent().ResetReceiver(); });
  if (!RunState.TestMode && RunState.CommsMode == 2)
    done = ShieldedStep("Reboot exception failure", [] { FtpLink().ResetToppy(); });
  if (done) ShowProgressMsg("Toppy has been instructed to reboot", false, RunState.MsgTime);
}

namespace {
std::string notedFailure;
// A cause that stays (a disk that is still full) is said the first time only.
std::string lastSaid;
}  // namespace

void NoteLinkFailure(const std::string& line) { notedFailure = line; }

void ForgetLinkFailures() {
  notedFailure.clear();
  lastSaid.clear();
}

void SayLinkFailure() {
  std::string cause = std::exchange(notedFailure, {});
  try {
    if (cause.empty() && RunState.CommsMode == 1 && UsbLink() != nullptr)
      cause = UsbLink()->TakeLinkFailure();
    if (cause.empty() && RunState.CommsMode == 2 && RunState.ToppyFtp)
      cause = RunState.ToppyFtp->TakeLinkFailure();
  } catch (const EProcessExit&) {
    throw;
  } catch (...) {
  }
  if (cause.empty() || cause == lastSaid) return;
  lastSaid = cause;
  ShowProgressMsg(cause, true, 5);
}

void KeepFTPAlive() {
  if (RunState.CommsMode != 2 || !RunState.LinkOpen || !RunState.ToppyFtp) return;
  try {
    RunState.ToppyFtp->KeepConnectionAlive();
  } catch (const EProcessExit&) {
    throw;
  } catch (...) {
    // A lost connection shows itself at the next receiver operation.
  }
}
