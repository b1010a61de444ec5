#include "receiver/ReceiverLink.h"

#include "ftp/ToppyFTP.h"
#include "receiver/CopyPaths.h"
#include "receiver/DemoCopy.h"
#include "receiver/LinkObjects.h"
#include "receiver/LinkShield.h"
#include "receiver/ReceiverRunState.h"
#include "receiver/UsbLinkOps.h"
#include "toolkit/LocalFiles.h"
#include "ui/DisplayRunState.h"
#include "ui/MessagePanes.h"

namespace {

// One file operation: the demonstration answer in mode 0, else the link's answer, shielded.
// A USB link that was released (after a firmware hand-over) answers false with the
// operation's failure message: nothing may use the released component.
template <class TUsbCall, class TFtpCall>
bool Dispatch(const char* failureText, bool demoResult, bool fixedResult, TUsbCall usbCall,
              TFtpCall ftpCall) {
  switch (ReceiverRun.CommsMode) {
    case CommsMode::Usb: {
      const bool result = UsbLink() != nullptr ? fixedResult : false;
      return Shielded(failureText, result, [&] { return usbCall(UsbComponent()); });
    }
    case CommsMode::Ftp:
      return Shielded(failureText, fixedResult, [&] { return ftpCall(FtpLink()); });
    case CommsMode::Demonstration:
      break;
  }
  return demoResult;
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
  if (ReceiverRun.CommsMode == CommsMode::Demonstration) {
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
  if (ReceiverRun.CommsMode == CommsMode::Ftp) ReceiverRun.CopyFinished = true;
  return started;
}

int ToppyCopyProgress() {
  switch (ReceiverRun.CommsMode) {
    case CommsMode::Usb:
      if (UsbLink() == nullptr) {
        // The component is gone, and with it any end notice: the copy cannot finish well.
        ReceiverRun.CopyFailed = true;
        ReceiverRun.CopyFinished = true;
        return 0;
      }
      try {
        return UsbLink()->CopyPercent();
      } catch (const EProcessExit&) {
        throw;
      } catch (...) {
        return 0;
      }
    case CommsMode::Ftp:
      return 100;
    case CommsMode::Demonstration:
      break;
  }
  return DemoCopyStep();
}

// Asking costs one exchange and reports nothing: when it fails, the copy goes ahead unchecked,
// and a full disk still cannot harm the file it replaces.
std::optional<uint64_t> ToppyFreeSpace() {
  if (ReceiverRun.CommsMode != CommsMode::Usb || UsbLink() == nullptr) return std::nullopt;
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
    if (ReceiverRun.CommsMode == CommsMode::Usb && UsbLink() != nullptr) return UsbLink()->LeftUnderTemporaryName();
    if (ReceiverRun.CommsMode == CommsMode::Ftp && ReceiverRun.ToppyFtp)
      return ReceiverRun.ToppyFtp->LeftUnderTemporaryName();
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
  if (!ReceiverRun.TestMode && ReceiverRun.CommsMode == CommsMode::Usb)
    done = ShieldedStep("Reboot exception failure", [] { UsbComponent().ResetReceiver(); });
  if (!ReceiverRun.TestMode && ReceiverRun.CommsMode == CommsMode::Ftp)
    done = ShieldedStep("Reboot exception failure", [] { FtpLink().ResetToppy(); });
  if (done) ShowProgressMsg("Toppy has been instructed to reboot", false, DisplayRun.MsgTime);
}

void KeepFTPAlive() {
  if (ReceiverRun.CommsMode != CommsMode::Ftp || !ReceiverRun.LinkOpen || !ReceiverRun.ToppyFtp) return;
  try {
    ReceiverRun.ToppyFtp->KeepConnectionAlive();
  } catch (const EProcessExit&) {
    throw;
  } catch (...) {
    // A lost connection shows itself at the next receiver operation.
  }
}
