#include "receiver/ReceiverFacade.h"

#include <utility>

#include "receiver/CopyPaths.h"
#include "receiver/Firmware.h"
#include "receiver/HeldSearch.h"
#include "receiver/LinkShield.h"
#include "receiver/ReceiverRunState.h"
#include "receiver/StatementListings.h"
#include "receiver/ToppyLink.h"
#include "toolkit/LocalFiles.h"
#include "ui/DisplayRunState.h"
#include "ui/MessagePanes.h"

namespace {

// One file operation through the picked link, shielded. A USB link that was released (after a
// firmware hand-over) answers false with the operation's failure message: nothing may use the
// released component. The demonstration link answers without raising.
template <class TCall>
bool Dispatch(const char* failureText, bool fixedResult, TCall call) {
  TToppyLink& link = ActiveToppyLink();
  const bool result = link.Reachable() ? fixedResult : false;
  return Shielded(failureText, result, [&] { return call(link); });
}

bool DirectoryTest(const std::string& receiverPath, bool resultAfterException) {
  std::string path = receiverPath;
  if (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return Dispatch("DirectoryExists exception failure", resultAfterException,
                  [&](TToppyLink& link) { return link.FolderExists(path); });
}

}  // namespace

bool ToppyDirectoryExists(const std::string& receiverPath) {
  return DirectoryTest(receiverPath, true);
}

bool ToppyDirectoryFound(const std::string& receiverPath) {
  return DirectoryTest(receiverPath, false);
}

bool ToppyFileExists(const std::string& receiverPath) {
  return Dispatch("FileExists exception failure", true,
                  [&](TToppyLink& link) { return link.FileExists(receiverPath); });
}

bool ToppyCreateDir(const std::string& receiverPath) {
  ForgetFolderOf(receiverPath);
  return Dispatch("CreateDir exception failure", true,
                  [&](TToppyLink& link) { return link.MakeFolder(receiverPath); });
}

bool ToppyRemoveDir(const std::string& receiverPath) {
  // The folder's own listing goes, and its parent's, which listed it.
  std::string folder = receiverPath;
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  ForgetFolderOf(folder);
  ForgetFolderOf(folder + "\\");
  return Dispatch("RemoveDir exception failure", true,
                  [&](TToppyLink& link) { return link.RemoveFolder(receiverPath); });
}

bool ToppyDeleteFile(const std::string& receiverPath) {
  ForgetFolderOf(receiverPath);
  return Dispatch("Delete file exception failure", false,
                  [&](TToppyLink& link) { return link.Delete(receiverPath); });
}

bool ToppyCopyFile(const std::string& source, const std::string& destination) {
  return Dispatch("File copy exception failure", false,
                  [&](TToppyLink& link) { return link.Copy(source, destination); });
}

int ToppyCopyProgress() {
  return ActiveToppyLink().CopyProgress();
}

// Asking costs one exchange and reports nothing: when it fails, the copy goes ahead unchecked,
// and a full disk still cannot harm the file it replaces.
std::optional<uint64_t> ToppyFreeSpace() {
  try {
    return ActiveToppyLink().FreeSpace();
  } catch (const EProcessExit&) {
    throw;
  } catch (...) {
    return std::nullopt;
  }
}

std::string ToppyLeftUnderTemporaryName() {
  try {
    return ActiveToppyLink().LeftUnderTemporaryName();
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
  if (!ReceiverRun.TestMode)
    done = ShieldedStep("Reboot exception failure", [] { ActiveToppyLink().Restart(); });
  if (done) ShowProgressMsg("Toppy has been instructed to reboot", false, DisplayRun.MsgTime);
}

void ToppyLoadFirmware(const std::string& firmwarePath) {
  TToppyLink& link = ActiveToppyLink();
  switch (link.FirmwareWay()) {
    case TToppyLink::TFirmwareWay::kLoaderProgram:
      HandOverFirmwareByUsb(firmwarePath);
      return;
    case TToppyLink::TFirmwareWay::kSent:
      link.ReadyForFirmware();
      HandOverFirmwareByFtp(firmwarePath);
      return;
    case TToppyLink::TFirmwareWay::kNone:
      return;
  }
}

namespace {
std::string notedFailure;
// A cause that stays (a disk that is still full) is said the first time only.
std::string lastSaid;
}  // namespace

void NoteLinkFailure(const std::string& line) {
  notedFailure = line;
}

void ForgetLinkFailures() {
  notedFailure.clear();
  lastSaid.clear();
}

void SayLinkFailure() {
  std::string cause = std::exchange(notedFailure, {});
  try {
    if (cause.empty()) cause = ActiveToppyLink().TakeLinkFailure();
  } catch (const EProcessExit&) {
    throw;
  } catch (...) {
  }
  if (cause.empty() || cause == lastSaid) return;
  lastSaid = cause;
  ShowProgressMsg(cause, true, 5);
}

void KeepFTPAlive() {
  if (!ReceiverRun.LinkOpen) return;
  try {
    ActiveToppyLink().KeepAlive();
  } catch (const EProcessExit&) {
    throw;
  } catch (...) {
    // A lost connection shows itself at the next receiver operation.
  }
}

void BeginToppyStatement() {
  ActiveToppyLink().BeginStatement();
}

void EndToppyStatement() {
  ActiveToppyLink().EndStatement();
}
