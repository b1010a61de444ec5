/*
 * Wires the program's parts together and runs the window. CreateMainWindow first installs the FTP
 * client factory, the USB component, the loader setting source and the hooks for temporary files
 * and parked runs, and only then builds the form and binds its events to the run's handlers.
 * RunMainWindow then activates that form from inside the event loop, so CreateMainWindow has to
 * come first: both the loop and the hooks reach the form through the global MainForm.
 */
#include "app/MainWindow.h"

#include "app/ClosePaths.h"
#include "app/InstallRun.h"
#include "app/KeyHandlers.h"
#include "app/RunState.h"
#include "ftp/PocoFtpClient.h"
#include "receiver/FileActions.h"
#include "receiver/FirmwareLoader.h"
#include "receiver/ReceiverFacade.h"
#include "receiver/UsbComponentAdapter.h"
#include "script/Conditionals.h"
#include "script/Interpreter.h"
#include "script/ScriptSelection.h"
#include "settings/FallbackFolders.h"
#include "settings/LoaderSetting.h"
#include "toolkit/EventLoop.h"
#include "ui/ArrangeWindow.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"
#include "ui/SetupScreens.h"
#include "usb/EventHandler.h"

namespace {
void BindHandlers(TMainForm& f) {
  f.OnActivate = DoInstall;
  f.OnCloseQuery = ShutDown;
  f.OnClose = DoWrapUp;
  // Captures the form by reference, so the handler must not outlive it; the form owns the handler,
  // which keeps the two together.
  f.OnResize = [&f] { DoResize(f); };
  f.OnKeyDown = KeyDown;
  f.WaitingControl = [&f] { return WaitingControl(f); };
  f.StartLabel->OnClick = ClickStart;
  f.CloseButton->OnClick = DoClose;
  f.AYS_Yes->OnClick = DoAbort;
  f.AYS_No->OnClick = DoReturn;
  f.ContinueButton->OnClick = DoContinue;
  f.YesButton->OnClick = ChooseYes;
  f.NoButton->OnClick = ChooseNo;
  f.CfgButton->OnClick = ChooseFile;
  for (TEdit* ip : {f.IPA1, f.IPA2, f.IPA3, f.IPA4}) ip->OnChange = UseIPAddress;
  f.ServerName->OnChange = UseServerName;
  f.ShowMessageTimer.OnTimer = ShowTimeComplete;
  f.KeepAliveTimer.OnTimer = KeepFTPAlive;
}
}  // namespace

std::unique_ptr<TMainForm> CreateMainWindow() {
  TMainForm::FtpClientFactory = [] { return std::make_shared<TPocoFtpClient>(); };
  InstallUsbComponent();
  SetLoaderSettingSource({FirmwareLoaderSetting, PackageNamesFirmwareLoader});
  SetTemporaryFolderRule([](const std::string& packageFolder) {
    const TTemporaryFolder package{packageFolder, packageFolder};
    // The package folder comes first; the fallback serves only when that folder cannot take the
    // run's own files, and an empty fallback leads back to the package folder.
    if (PackageFolderTakesOwnFiles(packageFolder)) return package;
    const std::string fallback = FallbackStateFolder(packageFolder);
    return fallback.empty() ? package : TTemporaryFolder{fallback, FallbackBaseOf(fallback)};
  });
  // A run counts as parked while the Close button is visible; the second function resumes it.
  SetParkedRun({[] { return MainForm != nullptr && MainForm->CloseButton->Visible(); },
                [] {
                  if (DisplayRun.DisplayProgress) MainForm->HelpPanel->Hide();
                  // Hidden before DoActions, because its visibility is the parked test above: left
                  // showing, a run under way would still count as parked.
                  MainForm->CloseButton->Hide();
                  ReceiverRun.InstallFailed = false;
                  DoActions();
                  WrapUp();
                }});
  auto form = std::make_unique<TMainForm>();
  // MainForm only borrows the form, which the caller owns. It is set, and the handlers bound,
  // before FormCreate, so whatever that call reaches through them is in place.
  MainForm = form.get();
  BindHandlers(*form);
  form->FormCreate();
  return form;
}

int RunMainWindow() {
  // Posted rather than called, so that the run starts from within the event loop that WaitUntil
  // serves.
  Loop().Post([] { MainForm->Activate(); });
  WaitUntil([] { return MainForm->Closed(); });
  return 0;
}
