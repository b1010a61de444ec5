/*
 * Joins the links to the run and its window. What a link reports through its context ends up in
 * the message panes, the log or the shared run state, where a wait for a copy can see it. In the
 * other direction, the window's fields are read into plain settings at the moment of asking, so a
 * later edit reaches no settings already handed out. The window may be absent, and the code that
 * reaches for it tests for null first.
 */
#include "receiver/RunLinkContext.h"

#include "receiver/ReceiverRunState.h"
#include "receiver/StatementListings.h"
#include "ui/DisplayRunState.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"
#include "usb/UsbLibrary.h"
#include "util/TextRoutines.h"

namespace {

class TRunLinkContext final : public TLinkContext {
 public:
  void Say(const std::string& line, bool force) override {
    ShowProgressMsg(line, force, DisplayRun.MsgTime);
  }
  void Say(const std::string& line, bool force, double seconds) override {
    ShowProgressMsg(line, force, seconds);
  }
  void SayHelp(const std::string& line) override { ShowHelpText(line); }
  bool ShowsProgress() const override { return DisplayRun.DisplayProgress; }
  void Log(const std::string& line) override { AddLogLine(line); }
  void Busy(bool busy) override {
    if (MainForm != nullptr) MainForm->SetCursor(busy ? TCursor::HourGlass : TCursor::Default);
  }

  void Opened(bool keepAlive) override {
    ReceiverRun.LinkOpen = true;
    if (keepAlive) SetKeepAlive(true);
  }
  // Only ever raises the flags: a good ending leaves an earlier CopyFailed standing, so whoever
  // starts a copy has to clear both first.
  void CopyEnded(bool failed) override {
    ReceiverRun.CopyFinished = true;
    if (failed) ReceiverRun.CopyFailed = true;
  }
  void ListingsMayHaveChanged() override { StatementListings().DropAll(); }
};

std::string FtpServerAddress(const TMainForm& f) {
  if (f.ServerIDSeln->ItemIndex() != 0) return f.ServerName->Text();
  std::string address;
  for (const TMaskEdit* field : {f.IPA1, f.IPA2, f.IPA3, f.IPA4}) {
    if (!address.empty()) address += ".";
    address += StripLeadingZeros(Trim(field->Text()));
  }
  return address;
}

}  // namespace

TLinkContext& RunLinkContext() {
  static TRunLinkContext context;
  return context;
}

TLinkSettings LinkSettingsOfWindow() {
  TLinkSettings settings;
  settings.UsbLibraryName = SelectedUsbLibraryName();
  settings.PackageFolder = ReceiverRun.AppDir;
  if (MainForm == nullptr) return settings;
  const TMainForm& f = *MainForm;
  settings.FtpServer = FtpServerAddress(f);
  settings.FtpUserName = f.UserName->Text();
  settings.FtpPassword = f.Password->Text();
  settings.FtpPort = f.port->Text();
  return settings;
}

TFtpClient* FtpClientOfWindow() {
  // A client already named in the run state wins over the window's; the window's, once found, is
  // kept there for later calls.
  if (ReceiverRun.FtpClient == nullptr && MainForm != nullptr)
    ReceiverRun.FtpClient = MainForm->FtpClient.get();
  return ReceiverRun.FtpClient;
}

void SetKeepAlive(bool running) {
  if (MainForm != nullptr) MainForm->KeepAliveTimer.SetEnabled(running);
}
