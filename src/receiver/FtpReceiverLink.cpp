#include <cstdint>
#include <memory>
#include <stdexcept>

#include "ftp/ToppyFTP.h"
#include "receiver/FtpListingRules.h"
#include "receiver/HeldSearch.h"
#include "receiver/ToppyLink.h"
#include "toolkit/ProcessExit.h"
#include "util/TextRoutines.h"

namespace {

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

// Shows the window busy for as long as it lives.
class TBusy {
 public:
  explicit TBusy(TLinkContext& context) : context_(context) { context_.Busy(true); }
  ~TBusy() { context_.Busy(false); }

 private:
  TLinkContext& context_;
};

// Over FTP a copy is over when its call returns, whatever it answered or raised.
class TCopyEndsOnReturn {
 public:
  explicit TCopyEndsOnReturn(TLinkContext& context) : context_(context) {}
  ~TCopyEndsOnReturn() { context_.CopyEnded(failed_); }
  // A transfer that took place and failed: the copy was started and failed.
  void Failed(bool failed) { failed_ = failed; }

 private:
  TLinkContext& context_;
  bool failed_ = false;
};

// FTP: the receiver's FTP server through the window's FTP client, with the connection settings
// it was made with. A copy is done when its call returns.
class TFtpReceiverLink final : public TToppyLink {
 public:
  TFtpReceiverLink(const TLinkSettings& settings, TLinkContext& context, TFtpClient* client)
      : settings_(settings), context_(context), client_(client) {}

  // The session over the client; raises when there is none yet.
  TToppyFTP& FtpLink() {
    if (ftp_) return *ftp_;
    throw std::logic_error("the FTP receiver link has not been created");
  }

  bool Create() override {
    if (client_ == nullptr) throw std::logic_error("the window has no FTP client");
    ftp_ = std::make_unique<TToppyFTP>(*client_);
    ftp_->WhenForgetting([this] { context_.ListingsMayHaveChanged(); });
    return true;
  }
  std::string CreateFailure() const override { return "FTP Create exception failure"; }
  bool Open() override { return OpenConnection(); }
  std::optional<TCommsCheck> BeginCheck() override;
  bool Close() override { return FtpLink().CloseComms(); }
  void KeepAlive() override {
    if (!ftp_) return;
    // A minute may have passed since the folders were listed, and the server may have been left
    // meanwhile: what the statement saw is listed again.
    context_.ListingsMayHaveChanged();
    ftp_->KeepConnectionAlive();
  }
  TListingRules* ListingRules() override { return rules_.get(); }

  // The statement's held listing answers where it can, else the server.
  bool FolderExists(const std::string& path) override {
    if (!LoggedOnAfterServerEnd()) return false;
    TToppyFTP& ftp = FtpLink();
    if (const auto held = HeldFolderTest(*rules_, path)) return *held;
    return ftp.DirectoryExists(path);
  }
  bool FileExists(const std::string& path) override {
    if (!LoggedOnAfterServerEnd()) return false;
    TToppyFTP& ftp = FtpLink();
    if (const auto held = HeldFileTest(*rules_, path)) return *held;
    return ftp.FileExists(path);
  }
  std::vector<std::string> List(const std::string& pattern, std::size_t) override {
    if (!LoggedOnAfterServerEnd()) return {};
    TToppyFTP& ftp = FtpLink();
    auto held = HeldMatchingFiles(*rules_, pattern, SIZE_MAX);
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
    TCopyEndsOnReturn end(context_);
    if (!LoggedOnAfterServerEnd()) return false;
    TToppyFTP& ftp = FtpLink();
    ftp.KnowTakenNames(HeldTakenNames(*rules_));
    if (!ftp.CopyFile(source, destination)) return false;
    end.Failed(ftp.TransferFailed());
    return true;
  }
  bool TakesLocalPath(const TCopyEnd& end) const override { return !end.HoldsHash; }
  int CopyProgress() override { return 100; }
  std::optional<uint64_t> FreeSpace() override {
    if (!LoggedOnAfterServerEnd()) return std::nullopt;
    return FtpLink().FreeSpace();
  }
  std::string LeftUnderTemporaryName() override {
    if (!ftp_) return {};
    return ftp_->LeftUnderTemporaryName();
  }
  std::string TakeLinkFailure() override {
    if (!ftp_) return {};
    return ftp_->TakeLinkFailure();
  }
  // A restart that cannot be sent, since the log-on after a firmware upload failed, is the
  // restart's failure.
  void Restart() override {
    if (!LoggedOnAfterServerEnd())
      throw std::runtime_error("not logged on to the FTP server after the firmware upload");
    FtpLink().ResetToppy();
  }
  TFirmwareWay FirmwareWay() const override { return TFirmwareWay::kSent; }
  void ReadyForFirmware() override { LoggedOnAfterServerEnd(); }
  bool LoadFirmware(const std::string& source, const std::string& path) override {
    return FtpLink().LoadNewFirmwareFrom(source, path);
  }
  void BeginStatement() override {
    if (ftp_) ftp_->BeginStatement();
  }
  void EndStatement() override {
    if (ftp_) ftp_->EndStatement();
  }

 private:
  bool OpenConnection();
  bool LoggedOnAfterServerEnd();

  const TLinkSettings settings_;
  TLinkContext& context_;
  TFtpClient* const client_;
  std::unique_ptr<TToppyFTP> ftp_;
  std::unique_ptr<TListingRules> rules_ =
      MakeFtpListingRules([this]() -> TToppyFTP& { return FtpLink(); });
};

// The result is the server's answer. The password goes to the session only.
bool TFtpReceiverLink::OpenConnection() {
  const TLinkSettings& s = settings_;
  context_.Log("Trying to open FTP connection to server: \"" + s.FtpServer + "\", User: \"" +
               s.FtpUserName + "\", and port " + s.FtpPort);
  TBusy busy(context_);
  context_.Say("Trying to open connection to ftp server", false, 0.01);
  if (context_.ShowsProgress())
    context_.SayHelp("Attempts will continue for 15-20 seconds if necessary");
  const int port = FtpPortNumber(s.FtpPort);
  const bool connected = FtpLink().OpenComms(s.FtpServer, s.FtpUserName, s.FtpPassword, port);
  context_.Opened(true);
  return connected;
}

std::optional<TCommsCheck> TFtpReceiverLink::BeginCheck() {
  context_.Say("Checking communication with the Toppy", true);
  TCommsCheck check;
  check.OpenFailed =
      "Unable to log onto server - check your firewall is allowing access by Stowmaster, your "
      "server is on, and that you entered correct settings, then close Stowmaster and try again";
  check.Opened = "Successfully logged onto server";
  check.Probe = "#:\\ProgramFiles";
  check.NotFound =
      "Unable to connect to Toppy - please check FTP settings and that Toppy is switched On";
  check.SayCause = true;
  return check;
}

// The receiver's server ends the session after a firmware upload by design: the next operation
// logs on once more, saying only what a log-on says, with no folder test. False when that fails;
// the operation then answers as over a lost connection.
bool TFtpReceiverLink::LoggedOnAfterServerEnd() {
  if (!ftp_ || !ftp_->SessionEndedByServer()) return true;
  bool connected = false;
  try {
    connected = OpenConnection();
  } catch (const EProcessExit&) {
    throw;
  } catch (const std::exception&) {
  }
  if (connected) context_.Say("Successfully logged onto server", false);
  return connected;
}

}  // namespace

std::unique_ptr<TToppyLink> MakeFtpReceiverLink(const TLinkSettings& settings,
                                                TLinkContext& context, TFtpClient* client) {
  return std::make_unique<TFtpReceiverLink>(settings, context, client);
}
