#include "ui/SetupScreens.h"

#include <initializer_list>

#include "toolkit/EventLoop.h"
#include "ui/DisplayRunState.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"
#include "util/TextRoutines.h"

namespace {

void WaitForContinue() {
  DisplayRun.SetupScreenOpen = true;
  WaitUntil([] { return !DisplayRun.SetupScreenOpen; });
}

// A field of the address or the port holds a whole number of at most maxLength digits, no more
// than maxValue. A sign is refused although the field takes one: a signed number is neither an
// address part nor a port, and would only make the connection fail later.
bool IsNumberField(const TEdit& field, int maxLength, long maxValue) {
  const std::string text = Trim(field.Text());
  long value = 0;
  if (!IsIntegerText(text, maxLength) || !ParseWholeNumber(text, value)) return false;
  if (text.find_first_of("+-") != std::string::npos) return false;
  return value <= maxValue;
}

bool FtpFieldsValid(const TMainForm& f) {
  for (const TEdit* ip : {f.IPA1, f.IPA2, f.IPA3, f.IPA4})
    if (!IsNumberField(*ip, 3, 255)) return false;
  return IsNumberField(*f.port, 4, 9999);
}

void ColourFtpScreen(TMainForm& f) {
  const TColor text = f.ProgressLabel1->FontColor();
  f.FtpSettings->SetFontColor(text);
  for (TLabel* label : {f.Label1, f.Label2, f.Label3, f.Label4, f.Label5, f.Label6, f.Label7,
                        f.Label9, f.Label10, f.FtpLabel})
    label->SetFontColor(text);
  // Black text as the classic theme draws the desktop's text colour: a fixed black would vanish
  // on a dark theme's entry fields.
  for (TEdit* field : std::initializer_list<TEdit*>{f.IPA1, f.IPA2, f.IPA3, f.IPA4, f.port,
                                                    f.Password, f.UserName})
    field->SetFontColor(clWindowText);
}

}  // namespace

void ShowCommsScreen() {
  TMainForm& f = *MainForm;
  f.CommsSeln->SetFontColor(f.ProgressLabel1->FontColor());
  f.CommsSeln->Show();
  ShowHelpText(
      "Please select your communication method to the Toppy, and Windows type if using direct "
      "USB connection, and click below to continue. Some versions of Vista seem to work better "
      "with XP drivers, so Vista users who have problems should try selecting \"XP\"");
  f.ContinueButton->Show();
  WaitForContinue();
  f.HelpPanel->Hide();
  f.CommsSeln->Hide();
  f.ContinueButton->Hide();
}

void ShowFtpScreen() {
  TMainForm& f = *MainForm;
  ColourFtpScreen(f);
  f.FtpSettings->Show();
  ShowHelpText("Please select your FTP settings and click below to continue");
  f.ContinueButton->Show();
  for (;;) {
    WaitForContinue();
    if (FtpFieldsValid(f)) break;
    f.FtpLabel->SetCaption("Please correct invalid IP address and then click below");
    f.FtpLabel->Show();
  }
  f.FtpLabel->Hide();
  f.FtpSettings->Hide();
  f.ContinueButton->Hide();
}

void DoContinue() {
  DisplayRun.SetupScreenOpen = false;
}

void UseIPAddress() {
  MainForm->ServerIDSeln->SetItemIndex(0);
}

void UseServerName() {
  MainForm->ServerIDSeln->SetItemIndex(1);
}
