#include <memory>
#include <stdexcept>

#include "ftp/ToppyFTP.h"
#include "receiver/Firmware.h"
#include "receiver/HeldSearch.h"
#include "receiver/LinkObjects.h"
#include "receiver/LinkShield.h"
#include "receiver/ReceiverLink.h"
#include "receiver/ReceiverRunState.h"
#include "receiver/StatementListings.h"
#include "receiver/ToppyLink.h"
#include "toolkit/ProcessExit.h"
#include "ui/DisplayRunState.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"
#include "util/TextRoutines.h"

namespace {

void ShowStep(const std::string& text, bool force, double seconds) {
  ShowProgressMsg(text, force, seconds);
}
void ShowStep(const std::string& text, bool force) {
  ShowProgressMsg(text, force, DisplayRun.MsgTime);
}

TFtpClient* FtpClientOfWindow() {
  if (ReceiverRun.FtpClient == nullptr && MainForm != nullptr)
    ReceiverRun.FtpClient = MainForm->FtpClient.get();
  return ReceiverRun.FtpClient;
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

// The FTP connection; the result is the link's answer. The password goes to the link only.
bool OpenFtpConnection() {
  const TMainForm& f = *MainForm;
  const std::string server = FtpServerAddress();
  AddLogLine("Trying to open FTP connection to server: \"" + server + "\", User: \"" +
             f.UserName->Text() + "\", and port " + f.port->Text());
  TBusyCursor busy;
  ShowStep("Trying to open connection to ftp server", false, 0.01);
  if (DisplayRun.DisplayProgress)
    ShowHelpText("Attempts will continue for 15-20 seconds if necessary");
  const int port = FtpPortNumber(f.port->Text());
  const bool connected = FtpLink().OpenComms(server, f.UserName->Text(), f.Password->Text(), port);
  ReceiverRun.LinkOpen = true;
  SetKeepAlive(true);
  return connected;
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

// The receiver's server ends the session after a firmware upload by design: the next operation
// logs on once more, saying only what a log-on says, with no folder test. False when that fails;
// the operation then answers as over a lost connection.
bool LoggedOnAfterServerEnd() {
  if (!ReceiverRun.ToppyFtp || !ReceiverRun.ToppyFtp->SessionEndedByServer()) return true;
  bool connected = false;
  try {
    connected = OpenFtpConnection();
  } catch (const EProcessExit&) {
    throw;
  } catch (const std::exception&) {
  }
  if (connected) ShowStep("Successfully logged onto server", false);
  return connected;
}

// Over FTP a copy is over when its call returns, whatever it answered or raised.
class TCopyEndsOnReturn {
 public:
  ~TCopyEndsOnReturn() { ReceiverRun.CopyFinished = true; }
};

// FTP: the receiver's FTP server through the window's FTP client, the connection settings
// taken from the set-up screen's fields. A copy is done when its call returns.
class TFtpReceiverLink final : public TToppyLink {
 public:
  bool Create() override {
    return ShieldedStep("FTP Create exception failure", [] {
      TFtpClient* client = FtpClientOfWindow();
      if (client == nullptr) throw std::logic_error("the window has no FTP client");
      ReceiverRun.ToppyFtp = std::make_shared<TToppyFTP>(*client);
      ReceiverRun.ToppyFtp->WhenForgetting([] { StatementListings().DropAll(); });
    });
  }
  bool Open() override { return OpenFtpConnection(); }
  bool Check() override { return ReceiverAnswersOverFtp(); }
  bool Close() override { return FtpLink().CloseComms(); }
  void KeepAlive() override {
    if (!ReceiverRun.ToppyFtp) return;
    // A minute may have passed since the folders were listed, and the server may have been left
    // meanwhile: what the statement saw is listed again.
    StatementListings().DropAll();
    ReceiverRun.ToppyFtp->KeepConnectionAlive();
  }

  // The statement's held listing answers where it can, else the server.
  bool FolderExists(const std::string& path) override {
    if (!LoggedOnAfterServerEnd()) return false;
    TToppyFTP& ftp = FtpLink();
    if (const auto held = HeldFolderTest(ftp, path)) return *held;
    return ftp.DirectoryExists(path);
  }
  bool FileExists(const std::string& path) override {
    if (!LoggedOnAfterServerEnd()) return false;
    TToppyFTP& ftp = FtpLink();
    if (const auto held = HeldFileTest(ftp, path)) return *held;
    return ftp.FileExists(path);
  }
  std::vector<std::string> List(const std::string& pattern, std::size_t) override {
    if (!LoggedOnAfterServerEnd()) return {};
    TToppyFTP& ftp = FtpLink();
    auto held = HeldMatchingFiles(ftp, pattern);
    return held ? std::move(*held) : ftp.MatchingFiles(pattern);
  }
  bool MakeFolder(const std::string& path) override {
    return LoggedOnAfterServerEnd() && FtpLink().MkDir(path);
  }
  bool RemoveFolder(const std::string& path) override {
    return LoggedOnAfterServerEnd() && FtpLink().RmDir(path);
  }
  bool Delete(const std::string& path) override {
    return LoggedOnAfterServerEnd() && FtpLink().DeleteFile(path);
  }
  // A transfer that took place and failed is a copy started and failed, known here.
  bool Copy(const std::string& source, const std::string& destination) override {
    TCopyEndsOnReturn end;
    if (!LoggedOnAfterServerEnd() || !FtpLink().CopyFile(source, destination)) return false;
    if (FtpLink().TransferFailed()) ReceiverRun.CopyFailed = true;
    return true;
  }
  bool TakesLocalPath(const TCopyEnd& end) const override { return !end.HoldsHash; }
  int CopyProgress() override { return 100; }
  std::optional<uint64_t> FreeSpace() override {
    if (!LoggedOnAfterServerEnd()) return std::nullopt;
    return FtpLink().FreeSpace();
  }
  std::string LeftUnderTemporaryName() override {
    if (!ReceiverRun.ToppyFtp) return {};
    return ReceiverRun.ToppyFtp->LeftUnderTemporaryName();
  }
  std::string TakeLinkFailure() override {
    if (!ReceiverRun.ToppyFtp) return {};
    return ReceiverRun.ToppyFtp->TakeLinkFailure();
  }
  // A restart that cannot be sent, since the log-on after a firmware upload failed, is the
  // restart's failure.
  void Restart() override {
    if (!LoggedOnAfterServerEnd())
      throw std::runtime_error("not logged on to the FTP server after the firmware upload");
    FtpLink().ResetToppy();
  }
  void HandOverFirmware(const std::string& firmwarePath) override {
    LoggedOnAfterServerEnd();
    HandOverFirmwareByFtp(firmwarePath);
  }
};

}  // namespace

std::unique_ptr<TToppyLink> MakeFtpReceiverLink() {
  return std::make_unique<TFtpReceiverLink>();
}
