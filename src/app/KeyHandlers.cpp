#include "app/KeyHandlers.h"

#include "app/RunState.h"
#include "toolkit/Form.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"

namespace {
TButton* WaitingButton(TMainForm& f) {
  for (TButton* button : {f.ContinueButton, f.CfgButton, f.YesButton, f.CloseButton})
    if (button->Showing()) return button;
  return nullptr;
}

}  // namespace

TControl* WaitingControl(TMainForm& f) {
  if (f.StartLabel->Showing()) return f.StartLabel;
  // No is the safe answer to the abort question, as Escape's is.
  if (f.AYS->Showing()) return f.AYS_No;
  // The FTP screen is there to be filled in: it starts in the first address field.
  if (f.FtpSettings->Showing() && f.ContinueButton->Showing()) return f.IPA1;
  return WaitingButton(f);
}

namespace {
constexpr int kKeyY = 'Y', kKeyN = 'N';

// Y and N answer the question on show: the script's Yes/No question, and, with N only, the
// abort question, where a stray Y must not end the installation.
void AnswerByLetter(TMainForm& f, int key) {
  if (f.AYS->Showing()) {
    if (key == kKeyN) f.AYS_No->Click();
    return;
  }
  if (!f.YesButton->Showing() || !f.NoButton->Showing()) return;
  (key == kKeyY ? static_cast<TControl*>(f.YesButton) : f.NoButton)->Click();
}

void KeyForTheScreen(TMainForm& f, int key) {
  // On the splash every key only leaves it.
  if (f.StartLabel->Showing()) return;
  if (key == kKeyY || key == kKeyN) {
    AnswerByLetter(f, key);
  } else if (key == VK_RETURN && !f.AYS->Showing()) {
    if (TButton* button = WaitingButton(f)) button->Click();
  } else if (key == VK_ESCAPE) {
    if (f.AYS->Showing())
      f.AYS_No->Click();
    else
      f.Close();
  }
}
}  // namespace

void KeyDown(int key) {
  RunState.StartClicked = key;
  if (key == VK_F1) RecordF1Press();
  if (MainForm != nullptr) KeyForTheScreen(*MainForm, key);
}

void ClickStart() {
  RunState.StartClicked = 1;
}
