#include <memory>
#include <stdexcept>

#include "app/RunState.h"
#include "ftp/ToppyFTP.h"
#include "receiver/LinkObjects.h"
#include "receiver/LinkShield.h"
#include "receiver/ReceiverLink.h"
#include "receiver/UsbLinkOps.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"
#include "util/TextRoutines.h"

namespace {

const char* const kTestFolder = "#:\\TProgramFiles";
const char* const kOpenFailure = "Open Connection exception failure";

void ShowStep(const std::string& text, bool force, double seconds) {
  ShowProgressMsg(text, force, seconds);
}
void ShowStep(const std::string& text, bool force) {
  ShowProgressMsg(text, force, RunState.MsgTime);
}

TFtpClient* FtpClientOfWindow() {
  if (RunState.FtpClient == nullptr && MainForm != nullptr)
    RunState.FtpClient = MainForm->FtpClient.get();
  return RunState.FtpClient;
}

std::string FtpServerAddress() {
  const TMainForm& f = *MainForm;
  if (f.ServerIDSeln->ItemIndex() != 0) return f.ServerName->Text();
  std::string address;
  for (const TMaskEdit* field : {f.IPA1, f.IPA2, f.IPA3, f.IPA4}) {
    if (!address.empty()) address += ".";
    address += StripLeadingZeros(Trim(field->Text()));
  }
  return address;
}

// The port as typed: trimmed, a decimal whole number, else an error.
int FtpPortNumber(const std::string& text) {
  const std::string digits = Trim(text);
  std::size_t used = 0;
  int port = 0;
  try {
    port = std::stoi(digits, &used, 10);
  } catch (const std::exception&) {
    used = 0;
  }
  if (digits.empty() || used != digits.size())
    throw std::invalid_argument("'" + digits + "' is not a valid integer value");
  return port;
}

// Shows the busy cursor over the window for as long as it lives.
class TBusyCursor {
 public:
  TBusyCursor() {
    if (MainForm != nullptr) MainForm->SetCursor(TCursor::HourGlass);
  }
  ~TBusyCursor() {
    if (MainForm != nullptr) MainForm->SetCursor(TCursor::Default);
  }
};

void SetKeepAlive(bool running) {
  if (MainForm != nullptr) MainForm->KeepAliveTimer.SetEnabled(running);
}

// The FTP connection; the result is the link's answer. The password goes to the link only.
bool OpenFtpConnection() {
  const TMainForm& f = *MainForm;
  const std::string server = FtpServerAddress();
  AddLogLine("Trying to open FTP connection to server: \"" + server + "\", User: \"" +
             f.UserName->Text() + "\", and port " + f.port->Text());
  TBusyCursor busy;
  ShowStep("Trying to open connection to ftp server", false, 0.01);
  if (RunState.DisplayProgress)
    ShowHelpText("Attempts will continue for 15-20 seconds if necessary");
  const int port = FtpPortNumber(f.port->Text());
  const bool connected = FtpLink().OpenComms(server, f.UserName->Text(), f.Password->Text(), port);
  RunState.LinkOpen = true;
  SetKeepAlive(true);
  return connected;
}

bool ReceiverAnswersOverUsb() {
  ShowStep("Checking communication with the Toppy", true);
  bool loaded = false;
  try {
    loaded = UsbLink() != nullptr && UsbLink()->LibraryLoaded();
  } catch (const EProcessExit&) {
    throw;
  } catch (...) {
  }
  if (!loaded) {
    ShowStep("Cannot find TFDLL.DLL.", true, 5);
    return false;
  }
  ShowStep("Found TFDLL.DLL.", true);
  ShowStep("Checking communication with the Toppy", false);
  OpenToppyLink();
  if (!ToppyDirectoryFound("\\ProgramFiles")) {
    ShowStep(
        "Unable to find Toppy - check Toppy is on, USB cable connected, and ALTAIR has been "
        "closed",
        true, -1);
    ShowHelpText("If you correct the problem installation will proceed");
    return false;
  }
  return true;
}

bool ReceiverAnswersOverFtp() {
  ShowStep("Checking communication with the Toppy", true);
  if (!OpenToppyLink()) {
    SayLinkFailure();
    ShowStep(
        "Unable to log onto server - check your firewall is allowing access by Stowmaster, your "
        "server is on, and that you entered correct settings, then close Stowmaster and try "
        "again",
        true, 5);
    return false;
  }
  ShowStep("Successfully logged onto server", false);
  if (!ToppyDirectoryFound("#:\\ProgramFiles")) {
    SayLinkFailure();
    ShowStep("Unable to connect to Toppy - please check FTP settings and that Toppy is switched On",
             true, 5);
    return false;
  }
  return true;
}

}  // namespace

bool CreateToppyLink() {
  ForgetLinkFailures();
  switch (RunState.CommsMode) {
    case 1:
      return CreateUsbLink();
    case 2:
      return ShieldedStep("FTP Create exception failure", [] {
        TFtpClient* client = FtpClientOfWindow();
        if (client == nullptr) throw std::logic_error("the window has no FTP client");
        RunState.ToppyFtp = std::make_shared<TToppyFTP>(*client);
      });
    default:
      return true;
  }
}

bool OpenToppyLink() {
  bool result = true;
  ShieldedStep(kOpenFailure, [&result] {
    if (RunState.CommsMode == 1) {
      UsbComponent().StartDeviceNotification();
      RunState.LinkOpen = true;
    } else if (RunState.CommsMode == 2) {
      result = OpenFtpConnection();
    }
    if (RunState.TestMode && !ToppyDirectoryExists(kTestFolder)) ToppyCreateDir(kTestFolder);
  });
  return result;
}

bool CheckToppyComms() {
  bool answers = true;
  if (RunState.CommsMode == 1) answers = ReceiverAnswersOverUsb();
  if (RunState.CommsMode == 2) answers = ReceiverAnswersOverFtp();
  if (answers) ShowStep("Communicating with Toppy OK", false);
  return answers;
}

bool CloseToppyLink() {
  if (!RunState.LinkOpen) return true;
  bool result = true;
  const bool closed = ShieldedStep("Close connection exception failure", [&result] {
    if (RunState.CommsMode == 1) ReleaseUsbLink();
    if (RunState.CommsMode == 2) result = FtpLink().CloseComms();
  });
  if (!closed) return true;
  RunState.LinkOpen = false;
  SetKeepAlive(false);
  return result;
}
