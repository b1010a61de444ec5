#include <memory>

#include "receiver/LinkObjects.h"
#include "receiver/LinkShield.h"
#include "receiver/ReceiverLink.h"
#include "receiver/ReceiverRunState.h"
#include "receiver/StatementListings.h"
#include "receiver/ToppyLink.h"
#include "receiver/UploadRoom.h"
#include "ui/DisplayRunState.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"

namespace {

const char* const kTestFolder = "#:\\TProgramFiles";
const char* const kOpenFailure = "Open Connection exception failure";

}  // namespace

void SetKeepAlive(bool running) {
  if (MainForm != nullptr) MainForm->KeepAliveTimer.SetEnabled(running);
}

bool CreateToppyLink() {
  ForgetLinkFailures();
  ForgetUploadRoom();
  PickToppyLink(ReceiverRun.CommsMode);
  return ActiveToppyLink().Create();
}

bool OpenToppyLink() {
  bool result = true;
  ShieldedStep(kOpenFailure, [&result] {
    result = ActiveToppyLink().Open();
    if (ReceiverRun.TestMode && !ToppyDirectoryExists(kTestFolder)) ToppyCreateDir(kTestFolder);
  });
  return result;
}

bool CheckToppyComms() {
  const bool answers = ActiveToppyLink().Check();
  if (!answers) return false;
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
  if (!closed) return true;
  ReceiverRun.LinkOpen = false;
  SetKeepAlive(false);
  return result;
}
