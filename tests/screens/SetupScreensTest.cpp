/*
 * Plays a scripted user against the two setup screens, one for the communication method and one
 * for the FTP settings. ShowCommsScreen and ShowFtpScreen hold the caller in a wait until Continue
 * is accepted, so a test registers its edits and clicks with loop.When before it calls them. What
 * can be seen only during the wait is copied into locals there and checked after the return, when
 * the controls are hidden again. The wait itself is the global flag DisplayRun.SetupScreenOpen,
 * which the Continue button clears.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ScreensTest.h"
#include "ui/SetupScreens.h"

namespace {

using TEditStep = std::function<void(TMainForm&)>;

class SetupScreensTest : public TScreensTest {
 protected:
  // A user who, each time the screen waits, makes the next edit and clicks Continue. Records
  // whether the correction message was showing before each edit.
  void ScriptUser(const std::vector<TEditStep>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      // All the steps are registered at once, so each condition also compares its own index with
      // clicks. That makes them run one at a time and in order, step i after exactly i clicks.
      loop.When([this, i] { return DisplayRun.SetupScreenOpen && clicks == i; },
                [this, step = steps[i]] {
                  // Read before the edit and the click, so entry i shows the outcome of click i -
                  // 1, and entry 0 shows the screen as it first opened.
                  correctionShown.push_back(form->FtpLabel->Visible());
                  step(*form);
                  // Counted before the click, so whatever the click sets going already finds the
                  // next step due.
                  ++clicks;
                  form->ContinueButton->Click();
                });
    }
  }

  // Both the number of clicks made and the index of the step now due. A test that calls ScriptUser
  // again must set it back to 0 first, or the new steps never match.
  std::size_t clicks = 0;
  std::vector<bool> correctionShown;
};

const char kCorrection[] = "Please correct invalid IP address and then click below";

TEST_F(SetupScreensTest, CommsScreenWaitsForContinueAndKeepsTheChoice) {
  // A marker colour: CommsSeln is expected to have taken it over from ProgressLabel1 by the end.
  form->ProgressLabel1->SetFontColor(clRed);
  bool shownWhileWaiting = false;
  loop.When([] { return DisplayRun.SetupScreenOpen; },
            [&] {
              shownWhileWaiting = form->CommsSeln->Showing() && form->ContinueButton->Showing() &&
                                  form->HelpLabel->Showing();
              form->CommsSeln->Choose(1);
              form->ContinueButton->Click();
            });
  ShowCommsScreen();

  EXPECT_TRUE(shownWhileWaiting);
  EXPECT_EQ(form->CommsSeln->ItemIndex(), 1);
  EXPECT_EQ(form->CommsSeln->FontColor(), clRed);
  ASSERT_EQ(form->HelpLabel->Lines().size(), 2u);
  // rfind with start position 0 can match only at the beginning, so a result of 0 means the line
  // starts with this text.
  EXPECT_EQ(form->HelpLabel->Lines()[1].rfind("Please select your communication method", 0), 0u);
  EXPECT_FALSE(form->CommsSeln->Visible());
  EXPECT_FALSE(form->ContinueButton->Visible());
  EXPECT_FALSE(form->HelpPanel->Visible());
  EXPECT_FALSE(DisplayRun.SetupScreenOpen);
}

TEST_F(SetupScreensTest, FtpScreenAsksAgainUntilTheNumbersPass) {
  // Builds a step that types text into one field. The field is a pointer to member, resolved
  // against the form given when the step runs. The text pointer is kept without a copy, so it must
  // outlive the steps, as string literals do.
  auto ip = [](TMaskEdit* TMainForm::*field, const char* text) -> TEditStep {
    return [field, text](TMainForm& f) { (f.*field)->SetText(text); };
  };
  // Clicks Continue without an edit, to test the values the fields already hold.
  const TEditStep keep = [](TMainForm&) {};
  struct Case {
    const char* name;
    std::vector<TEditStep> steps;  // the last one is accepted, every other one rejected
  };
  // The cases share one form and nothing here resets its fields, so every case has to end on
  // accepted values or the next one would start with a rejected field. The 256 case, for example,
  // leaves 255 in IPA2.
  const std::vector<Case> cases = {
      {"design values pass", {keep}},
      {"256 rejected, then 255", {ip(&TMainForm::IPA2, "256"), ip(&TMainForm::IPA2, "255")}},
      {"blanks rejected", {ip(&TMainForm::IPA1, "   "), ip(&TMainForm::IPA1, "1")}},
      {"sign alone rejected",
       {ip(&TMainForm::IPA4, "-"), ip(&TMainForm::IPA4, "+"), ip(&TMainForm::IPA4, "0")}},
      {"blank inside a number rejected", {ip(&TMainForm::IPA3, "1 2"), ip(&TMainForm::IPA3, "12")}},
      {"signed numbers rejected",
       {ip(&TMainForm::IPA1, "-1"), ip(&TMainForm::IPA1, "+1"), ip(&TMainForm::IPA1, "001")}},
      {"port 9999 passes", {ip(&TMainForm::port, "9999")}},
      {"blank port rejected", {ip(&TMainForm::port, "    "), ip(&TMainForm::port, "21")}},
      {"host name selected, IP fields still tested",
       {[](TMainForm& f) {
          // Typing the server name selects the host name, yet this click must still be rejected
          // because of the 999.
          f.IPA2->SetText("999");
          f.ServerName->SetText("nas");
        },
        [](TMainForm& f) {
          // Typing in an IP field selects the address again, so the host name has to be chosen
          // after this edit, not before it.
          f.IPA2->SetText("1");
          f.ServerIDSeln->SetItemIndex(1);
        }}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks = 0;
    correctionShown.clear();
    ScriptUser(c.steps);
    ShowFtpScreen();

    EXPECT_EQ(clicks, c.steps.size());
    EXPECT_EQ(loop.PendingActions(), 0u);
    // Three steps must give false, true, true: no message at first, then one after each rejection.
    // The leading false also shows that the message of the previous case has gone.
    for (std::size_t i = 0; i < correctionShown.size(); ++i)
      EXPECT_EQ(correctionShown[i], i > 0) << "before click " << i + 1;
    EXPECT_FALSE(form->FtpLabel->Visible());
    EXPECT_FALSE(form->FtpSettings->Visible());
    EXPECT_FALSE(form->ContinueButton->Visible());
    // With a single step nothing was rejected, so there is no caption to check.
    if (c.steps.size() > 1) {
      EXPECT_EQ(form->FtpLabel->Caption(), kCorrection);
    }
  }
  // The host name case ends with the host name chosen.
  EXPECT_EQ(form->ServerIDSeln->ItemIndex(), 1);
}

TEST_F(SetupScreensTest, FtpScreenShowsItsFieldsInTheScreensColours) {
  form->ProgressLabel1->SetFontColor(clBlue);
  form->ServerName->SetFontColor(clRed);
  bool showing = false;
  std::string help;
  // One step is one accepted click. The values are taken inside it because the settings are hidden
  // once ShowFtpScreen returns.
  ScriptUser({[&](TMainForm& f) {
    showing = f.FtpSettings->Showing() && f.ContinueButton->Showing() && !f.FtpLabel->Visible();
    help = f.HelpLabel->Lines().back();
  }});
  ShowFtpScreen();

  EXPECT_TRUE(showing);
  EXPECT_EQ(help, "Please select your FTP settings and click below to continue");
  for (TControl* c : std::initializer_list<TControl*>{form->FtpSettings, form->Label2, form->Label3,
                                                      form->Label6, form->FtpLabel})
    EXPECT_EQ(c->FontColor(), clBlue) << c->Name();
  // The entry fields' black is the desktop's text colour, so that a dark theme keeps them legible.
  for (TControl* c :
       std::initializer_list<TControl*>{form->IPA1, form->IPA4, form->port, form->Password})
    EXPECT_EQ(c->FontColor(), clWindowText) << c->Name();
  EXPECT_EQ(form->ServerName->FontColor(), clRed);
  EXPECT_TRUE(form->Password->Password);
}

TEST_F(SetupScreensTest, TypingSelectsTheAddressOrTheHostName) {
  // Starts on the host name so that the first edit has something to change. The edits then
  // alternate between the two kinds of field, and each must flip the choice.
  form->ServerIDSeln->SetItemIndex(1);
  form->IPA3->SetText("2");
  EXPECT_EQ(form->ServerIDSeln->ItemIndex(), 0);
  form->ServerName->SetText("slug2");
  EXPECT_EQ(form->ServerIDSeln->ItemIndex(), 1);
  form->IPA1->SetText("10");
  EXPECT_EQ(form->ServerIDSeln->ItemIndex(), 0);
}

TEST_F(SetupScreensTest, ContinueEndsTheWait) {
  // Set by hand in place of an open screen, so the button's effect on the flag is tested without a
  // wait.
  DisplayRun.SetupScreenOpen = true;
  form->ContinueButton->Click();
  EXPECT_FALSE(DisplayRun.SetupScreenOpen);
}

}  // namespace
