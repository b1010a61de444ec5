#include "receiver/Firmware.h"

#include <optional>

#include "receiver/ActionReports.h"
#include "receiver/FirmwareFile.h"
#include "receiver/FirmwareLoader.h"
#include "receiver/LinkShield.h"
#include "receiver/ReceiverFacade.h"
#include "receiver/ReceiverRunState.h"
#include "receiver/ToppyLink.h"
#include "toolkit/LocalBounds.h"
#include "toolkit/LocalFiles.h"
#include "toolkit/LocalHandles.h"
#include "ui/DisplayRunState.h"
#include "ui/MessagePanes.h"
#include "util/Delay.h"

namespace {

const char* const kDownloadProgram = "TFDN_USB.exe";
const char* const kHandOverFailure = "Firmware download exception failure";
constexpr double kReleaseSeconds = 3;

std::string FirmwarePathOf(const std::string& argument) {
  if (argument.find_first_of("/\\") == std::string::npos)
    return ReceiverRun.AppDir + "Source\\" + argument;
  return argument;
}

// A firmware file ends with ".tfd", in these letters, and holds ".tfd" nowhere else. It is sent
// to the receiver, so it must lie in the package: no link or ".." may name the user's own files.
bool IsFirmwareFile(const std::string& path) {
  const std::size_t at = path.find(".tfd");
  return at != std::string::npos && at + 4 == path.size() && LocalFileExists(path) &&
         LocalSourceInside(path, ReceiverRun.AppDir);
}

// A file that does not begin as firmware does is never handed to the receiver's loader; the log
// says which models the file is for.
bool FirmwareReadable(const std::string& path) {
  const std::optional<uint16_t> systemId = FirmwareSystemId(path);
  if (!systemId) return false;
  AddLogLine("Firmware file for system id " + std::to_string(*systemId) + " (" +
             FirmwareModels(*systemId) + ")");
  return true;
}

std::string SystemPath(const std::string& path) {
  return NativeLocalPath(path).value_or(path);
}

// The loader needs the receiver to itself: the link is closed and the component released
// before it starts. Until the link is closed nothing is lost, so every check that can fail
// comes first and leaves the link open for the statements that follow.
void HandOverByUsb(const std::string& path) {
  TLoaderCommand loader;
  if (!ReceiverRun.TestMode && !PrepareFirmwareLoader(path, loader)) return;
  // The loader takes whichever receiver it finds first: with several attached it might flash
  // another one than the run installed onto.
  const int attached = ActiveToppyLink().AttachedReceivers();
  if (attached > 1) {
    ShowFailure("Firmware cannot be loaded over direct USB while " + std::to_string(attached) +
                " Toppys are attached - unplug all but one");
    return;
  }
  CloseToppyLink();
  Delay(true, kReleaseSeconds);
  if (ReceiverRun.TestMode) return;
  RunFirmwareLoader(loader);
}

void HandOverByFtp(const std::string& path) {
  ShowProgressMsg("Firmware download initiated", false, DisplayRun.MsgTime);
  if (ReceiverRun.TestMode) return;
  // The file sent is the one opened inside the package, whatever its name leads to meanwhile.
  const auto file = OpenLocalSourceBeneath(path, ReceiverRun.AppDir);
  const auto loaded = Shielded(
      kHandOverFailure, std::optional<bool>(),
      [&] {
        if (!file) return std::optional<bool>(false);
        return std::optional<bool>(
            ActiveToppyLink().LoadFirmware(file->ProcPath(), SystemPath(path)));
      },
      true);
  if (loaded == false) ShowFailure("Firmware download failure");
}

}  // namespace

void DoLoadFw(const std::string& argument) {
  const std::string path = FirmwarePathOf(argument);
  if (!IsFirmwareFile(path)) {
    ShowFailure("Invalid/Missing firmware file");
    return;
  }
  if (!LocalFileExists(ReceiverRun.AppDir + kDownloadProgram)) {
    ShowFailure("Missing TFDown.exe file");
    return;
  }
  if (!IsDemonstration() && !FirmwareReadable(path)) {
    ShowFailure("Invalid/Missing firmware file");
    return;
  }
  ToppyLoadFirmware(path);
}

void HandOverFirmwareByUsb(const std::string& firmwarePath) {
  ShieldedStep(
      kHandOverFailure, [&] { HandOverByUsb(firmwarePath); }, true);
}

void HandOverFirmwareByFtp(const std::string& firmwarePath) {
  HandOverByFtp(firmwarePath);
}
