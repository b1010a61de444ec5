/*
 * Takes the picked link from its making through opening and checking to its close. CreateToppyLink
 * comes first, since it picks the link that the other calls then reach through ActiveToppyLink.
 * Create, Open and Close run shielded, so an exception there becomes a message and a fixed answer.
 */
#include <memory>

#include "receiver/LinkShield.h"
#include "receiver/ReceiverFacade.h"
#include "receiver/ReceiverRunState.h"
#include "receiver/RunLinkContext.h"
#include "receiver/StatementListings.h"
#include "receiver/ToppyLink.h"
#include "receiver/UploadRoom.h"
#include "ui/DisplayRunState.h"
#include "ui/MessagePanes.h"

namespace {

const char* const kTestFolder = "#:\\TProgramFiles";
const char* const kOpenFailure = "Open Connection exception failure";

// The link's own look passed: it is opened and asked for a folder every receiver has.
bool ReceiverAnswers(const TCommsCheck& check) {
  if (!check.Opens) return true;
  const bool opened = OpenToppyLink();
  // With no OpenFailed text, a failed opening does not end the check: the probe below decides.
  if (!check.OpenFailed.empty()) {
    if (!opened) {
      SayLinkFailure();
      ShowProgressMsg(check.OpenFailed, true, 5);
      return false;
    }
  }
  if (!check.Opened.empty()) ShowProgressMsg(check.Opened, false, DisplayRun.MsgTime);
  // An exception counts as not found here, where ToppyDirectoryExists could answer true.
  if (ToppyDirectoryFound(check.Probe)) return true;
  if (check.SayCause) SayLinkFailure();
  ShowProgressMsg(check.NotFound, true, check.NotFoundSeconds);
  if (!check.NotFoundHelp.empty()) ShowHelpText(check.NotFoundHelp);
  return false;
}

}  // namespace

bool CreateToppyLink() {
  ForgetLinkFailures();
  ForgetUploadRoom();
  const CommsMode mode = ReceiverRun.CommsMode;
  PickToppyLink(mode, LinkSettingsOfWindow(), RunLinkContext(),
                mode == CommsMode::Ftp ? FtpClientOfWindow() : nullptr);
  TToppyLink& link = ActiveToppyLink();
  return Shielded(link.CreateFailure().c_str(), false, [&link] { return link.Create(); });
}

bool OpenToppyLink() {
  bool result = true;
  // If Open raises, result stays true; the shield has already shown the failure and set
  // InstallFailed.
  ShieldedStep(kOpenFailure, [&result] {
    result = ActiveToppyLink().Open();
    if (ReceiverRun.TestMode && !ToppyDirectoryExists(kTestFolder)) ToppyCreateDir(kTestFolder);
  });
  return result;
}

bool CheckToppyComms() {
  const std::optional<TCommsCheck> check = ActiveToppyLink().BeginCheck();
  // Without a check from the link, nothing is opened or probed.
  if (!check || !ReceiverAnswers(*check)) return false;
  ShowProgressMsg("Communicating with Toppy OK", false, DisplayRun.MsgTime);
  LearnUploadRoom();
  return true;
}

bool CloseToppyLink() {
  // What was listed over this link says nothing of the receiver the next link reaches.
  StatementListings().DropAll();
  if (!ReceiverRun.LinkOpen) return true;
  bool result = true;
  const bool closed = ShieldedStep("Close connection exception failure",
                                   [&result] { result = ActiveToppyLink().Close(); });
  // After a raised Close, LinkOpen stays set, so a later call can try again; a Close that merely
  // answers false still clears it.
  if (!closed) return true;
  ReceiverRun.LinkOpen = false;
  SetKeepAlive(false);
  return result;
}
