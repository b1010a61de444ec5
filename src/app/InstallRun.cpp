#include "app/InstallRun.h"

#include <unistd.h>

#include <array>
#include <filesystem>

#include "app/DemoFindings.h"
#include "app/PackageLock.h"
#include "app/Program.h"
#include "app/RunState.h"
#include "receiver/ModeQueries.h"
#include "receiver/ReceiverFacade.h"
#include "script/Interpreter.h"
#include "script/ScriptDirectives.h"
#include "script/ScriptReader.h"
#include "script/ScriptSelection.h"
#include "script/StatementTable.h"
#include "settings/ConnectionSettings.h"
#include "settings/FallbackFolders.h"
#include "settings/LogFile.h"
#include "settings/OutcomeFile.h"
#include "settings/RunDefaults.h"
#include "toolkit/EventLoop.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"
#include "ui/SetupScreens.h"
#include "usb/UsbLibrary.h"

namespace {
// The program's folder, ending in a separator: the path cut back to its last "/" or "\".
std::string FolderOf(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 3 && folder.back() != '/' && folder.back() != '\\') folder.pop_back();
  return folder;
}

void RunSplash() {
  std::error_code ignored;
  if (!std::filesystem::is_regular_file("Splash.jpg", ignored) || !ShowSplash()) return;
  MainForm->StartLabel->Show();
  RunState.StartClicked = 0;
  WaitUntil([] { return RunState.StartClicked != 0; });
  MainForm->Image1->Hide();
  MainForm->StartLabel->Hide();
}

std::string ScriptPath() {
  const std::string& argument = ProgramScriptArgument();
  std::error_code ignored;
  if (!argument.empty() && std::filesystem::is_regular_file(argument, ignored)) return argument;
  return "Stowmaster.cfg";
}

void ReadScripts(std::string path) {
  for (auto& line : ScriptRun.ScriptLines) line.clear();
  ScriptRun.StatementCount = 0;
  ReceiverRun.InstallFailed = !ReadScript(path);
  const std::string first = path;
  std::string chosen;
  if (!ReceiverRun.InstallFailed && ScriptRun.AllowExtraCfg) {
    SelectScriptFile(path);
    chosen = path;
  }
  // An author watching a --demo run sees what the check finds in the scripts the run reads.
  ShowDemoFindings(first);
  if (!chosen.empty()) ShowDemoFindings(chosen);
  if (!chosen.empty()) ReceiverRun.InstallFailed = !ReadScript(chosen);
  if (!BuildStatementTable()) ReceiverRun.InstallFailed = true;
}

// The items of the connection choice, as the settings key "Mode" stores them: the one place
// where that number becomes the run's way to the receiver.
struct TConnectionItem {
  CommsMode Mode;
  bool VistaDriver;
};
constexpr std::array<TConnectionItem, 3> kConnectionItems = {{
    {CommsMode::Usb, false},  // 0: the first USB driver
    {CommsMode::Usb, true},   // 1: the second USB driver
    {CommsMode::Ftp, false},  // 2: FTP
}};

void ApplyConnectionChoice() {
  if (ReceiverRun.CommsMode == CommsMode::Demonstration) return;
  const int item = MainForm->CommsSeln->ItemIndex();
  if (item < 0 || item >= static_cast<int>(kConnectionItems.size())) return;
  const TConnectionItem& choice = kConnectionItems[static_cast<std::size_t>(item)];
  ReceiverRun.CommsMode = choice.Mode;
  if (choice.Mode == CommsMode::Usb) ReceiverRun.UseVistaDriver = choice.VistaDriver;
}

// --demo works as a "UseDemoMode" line before the script's first line.
void StartDemoModeWhenAsked() {
  if (!ProgramDemoMode()) return;
  bool ignored = false;
  ApplyDirective("UseDemoMode", ignored);
}

// A read-only package, and one given as an archive, keeps its log and settings in the user's
// own folders: said once, before the first statement, so that the user knows where to look.
void SayWhereOwnFilesGo() {
  const std::string log = LogFolderInUse(ScriptRun.LogFolder);
  const std::string settings = SettingsFilePath();
  if (IsUnpackedArchive(ReceiverRun.AppDir)) {
    ShowProgressMsg(
        "The package is an archive: the log goes to " + log + " and the settings to " + settings,
        true, DisplayRun.MsgTime);
    return;
  }
  std::string where;
  if (log != ScriptRun.LogFolder) where = "the log goes to " + log;
  if (settings != ReceiverRun.AppDir + "Stowmaster.ini")
    where += (where.empty() ? "the settings go to " : " and the settings to ") + settings;
  if (!where.empty())
    ShowProgressMsg("The package folder cannot be written: " + where, true, DisplayRun.MsgTime);
}

void SetUpConnection() {
  LoadSettings();
  if (SettingsRun.NoConfigScreens) return;
  ShowCommsScreen();
  if (MainForm->CommsSeln->ItemIndex() == 2) ShowFtpScreen();
  SaveSettings();
}

void SetUpAndRun() {
  // A --demo run needs no connection choice, so the settings file is neither read nor written.
  if (!ProgramDemoMode()) SetUpConnection();
  ApplyConnectionChoice();
  SelectUsbLibrary(ReceiverRun.UseVistaDriver);
  if (!CreateToppyLink()) {
    ShowProgressMsg("Driver initalisation error.", true, 5);
    ReceiverRun.InstallFailed = true;
    return;
  }
  UsbRun.WaitingForReceiver = false;
  if (CheckToppyComms()) {
    SayWhereOwnFilesGo();
    DoActions();
  } else {
    ReceiverRun.InstallFailed = true;
    UsbRun.WaitingForReceiver = true;
  }
}
}  // namespace

void DoInstall() {
  ScriptRun.AbortAsked = false;
  ReceiverRun.CopyFinished = true;
  RunState.Closing = false;
  DisplayRun.LogLineCount = 0;

  ReceiverRun.AppDir = FolderOf(ProgramPath());
  if (chdir(ReceiverRun.AppDir.c_str()) != 0) {
    // The folder was checked when the program started; a run from a vanished folder finds
    // no script and says so.
  }
  RunSplash();
  ResetRunState();
  if (PackageFolderUnlockable()) AddLogLine(kPackageUnlockableMessage);
  StartDemoModeWhenAsked();
  ReadScripts(ScriptPath());
  if (!ReceiverRun.InstallFailed) SetUpAndRun();
  WrapUp();
}

void WrapUp() {
  const std::string logProblem = LogFileProblem(LogFolderInUse(ScriptRun.LogFolder));
  if (!logProblem.empty())
    ShowProgressMsg("The log file will not be written: " + logProblem, true, 5);
  if (!(UsbRun.WaitingForReceiver && KeepsWatchWhenParked())) CloseToppyLink();
  MainForm->CloseButton->Show();
  Loop().ProcessPendingEvents();
  if (UsbRun.WaitingForReceiver) return;
  ShowTextFile(ReceiverRun.InstallFailed ? ScriptRun.ErrorTxtFile : ScriptRun.SuccessTxtFile);
}
