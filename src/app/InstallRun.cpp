#include "app/InstallRun.h"

#include <unistd.h>

#include <filesystem>

#include "app/Program.h"
#include "app/RunState.h"
#include "receiver/ReceiverLink.h"
#include "script/Interpreter.h"
#include "script/ScriptDirectives.h"
#include "script/ScriptReader.h"
#include "script/ScriptSelection.h"
#include "script/StatementTable.h"
#include "settings/ConnectionSettings.h"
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
  for (auto& line : RunState.ScriptLines) line.clear();
  RunState.StatementCount = 0;
  RunState.InstallFailed = !ReadScript(path);
  if (!RunState.InstallFailed && RunState.AllowExtraCfg) {
    SelectScriptFile(path);
    if (!path.empty()) RunState.InstallFailed = !ReadScript(path);
  }
  if (!BuildStatementTable()) RunState.InstallFailed = true;
}

void ApplyConnectionChoice() {
  if (RunState.CommsMode <= 0) return;
  switch (MainForm->CommsSeln->ItemIndex()) {
    case 0:
      RunState.UseVistaDriver = false;
      RunState.CommsMode = 1;
      break;
    case 1:
      RunState.UseVistaDriver = true;
      RunState.CommsMode = 1;
      break;
    case 2:
      RunState.CommsMode = 2;
      break;
    default:
      break;
  }
}

// --demo works as a "UseDemoMode" line before the script's first line.
void StartDemoModeWhenAsked() {
  if (!ProgramDemoMode()) return;
  bool ignored = false;
  ApplyDirective("UseDemoMode", ignored);
}

// A read-only package keeps its log and settings in the user's own folders: said once, before
// the first statement, so that the user knows where to look.
void SayWhereOwnFilesGo() {
  const std::string log = LogFolderInUse(RunState.LogFolder);
  const std::string settings = SettingsFilePath();
  std::string where;
  if (log != RunState.LogFolder) where = "the log goes to " + log;
  if (settings != RunState.AppDir + "Stowmaster.ini")
    where += (where.empty() ? "the settings go to " : " and the settings to ") + settings;
  if (!where.empty())
    ShowProgressMsg("The package folder cannot be written: " + where, true, RunState.MsgTime);
}

void SetUpConnection() {
  LoadSettings();
  if (RunState.NoConfigScreens) return;
  ShowCommsScreen();
  if (MainForm->CommsSeln->ItemIndex() == 2) ShowFtpScreen();
  SaveSettings();
}

void SetUpAndRun() {
  // A --demo run needs no connection choice, so the settings file is neither read nor written.
  if (!ProgramDemoMode()) SetUpConnection();
  ApplyConnectionChoice();
  SelectUsbLibrary(RunState.UseVistaDriver);
  if (!CreateToppyLink()) {
    ShowProgressMsg("Driver initalisation error.", true, 5);
    RunState.InstallFailed = true;
    return;
  }
  RunState.WaitingForReceiver = false;
  if (CheckToppyComms()) {
    SayWhereOwnFilesGo();
    DoActions();
  } else {
    RunState.InstallFailed = true;
    RunState.WaitingForReceiver = true;
  }
}
}  // namespace

void DoInstall() {
  RunState.AbortAsked = false;
  RunState.CopyFinished = true;
  RunState.Closing = false;
  RunState.LogLineCount = 0;

  RunState.AppDir = FolderOf(ProgramPath());
  if (chdir(RunState.AppDir.c_str()) != 0) {
    // The folder was checked when the program started; a run from a vanished folder finds
    // no script and says so.
  }
  RunSplash();
  ResetRunState();
  StartDemoModeWhenAsked();
  ReadScripts(ScriptPath());
  if (!RunState.InstallFailed) SetUpAndRun();
  WrapUp();
}

void WrapUp() {
  const std::string logProblem = LogFileProblem(LogFolderInUse(RunState.LogFolder));
  if (!logProblem.empty())
    ShowProgressMsg("The log file will not be written: " + logProblem, true, 5);
  if (!(RunState.WaitingForReceiver && RunState.CommsMode == 1)) CloseToppyLink();
  MainForm->CloseButton->Show();
  Loop().ProcessPendingEvents();
  if (RunState.WaitingForReceiver) return;
  ShowTextFile(RunState.InstallFailed ? RunState.ErrorTxtFile : RunState.SuccessTxtFile);
}
