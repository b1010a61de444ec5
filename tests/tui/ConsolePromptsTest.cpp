// The prompts that the window's visible controls give, and what answering them does.
#include "ConsoleTestSupport.h"

namespace {
// Records the names of clicked controls in the order of the clicks. All() puts a blank after each
// name, so expected texts such as "YesButton " end in one.
struct TClicks {
  std::vector<std::string> Names;
  void Bind(TControl* c) {
    // The handler keeps pointers to this object and to the control, so both have to be alive when
    // a click comes.
    c->OnClick = [this, c] { Names.push_back(c->Name()); };
  }
  std::string All() const {
    std::string all;
    for (const auto& n : Names) all += n + " ";
    return all;
  }
};

// The listed controls lose their own click handlers to the recorder, so an answer leaves a name in
// clicks and does not move the form on. The visible screen therefore stays as the test set it, and
// the same question can be answered repeatedly.
class PromptTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    for (TControl* c :
         {static_cast<TControl*>(form->YesButton), static_cast<TControl*>(form->NoButton),
          static_cast<TControl*>(form->AYS_Yes), static_cast<TControl*>(form->AYS_No),
          static_cast<TControl*>(form->ContinueButton), static_cast<TControl*>(form->CfgButton),
          static_cast<TControl*>(form->CloseButton), static_cast<TControl*>(form->StartLabel)})
      clicks.Bind(c);
    prompts = std::make_unique<TPromptController>(*form);
  }
  std::unique_ptr<TPromptController> prompts;
  TClicks clicks;
};
}  // namespace

TEST_F(PromptTest, NothingVisibleAsksNothing) {
  EXPECT_FALSE(prompts->Current());
}

TEST_F(PromptTest, YesNoQuestionsTakeYOrN) {
  form->YesButton->Show();
  form->NoButton->Show();
  ASSERT_TRUE(prompts->Current());
  EXPECT_EQ(prompts->Current()->Label, "[y/n] ");
  const std::array<std::pair<std::string, std::string>, 6> cases{{{"y", "YesButton "},
                                                                  {" YES ", "YesButton "},
                                                                  {"n", "NoButton "},
                                                                  {"No", "NoButton "},
                                                                  {"maybe", ""},
                                                                  {"", ""}}};
  for (const auto& [answer, clicked] : cases) {
    clicks.Names.clear();
    // Answer returns an empty text when it accepts the answer and otherwise says what is wrong.
    // Blanks around it and letter case do not matter.
    const std::string problem = prompts->Answer(answer);
    EXPECT_EQ(clicks.All(), clicked) << answer;
    // Exactly one of the two is empty: "y" clicks and reports no problem, while "maybe" clicks
    // nothing and reports one.
    EXPECT_EQ(problem.empty(), !clicked.empty()) << answer;
  }
}

TEST_F(PromptTest, TheAbortQuestionComesFirst) {
  form->YesButton->Show();
  form->NoButton->Show();
  // Both questions are visible now, and the abort question has to win. The recorder does not hide
  // it, so the second answer goes to it as well.
  form->AYS->Show();
  ASSERT_TRUE(prompts->Current());
  EXPECT_EQ(prompts->Current()->Label, "Are You Sure You Want To Abort the Installation? [y/n] ");
  prompts->Answer("n");
  prompts->Answer("y");
  EXPECT_EQ(clicks.All(), "AYS_No AYS_Yes ");
}

TEST_F(PromptTest, TheConnectionChoiceIsANumberedList) {
  form->CommsSeln->Show();
  EXPECT_FALSE(prompts->Current()) << "no prompt before the Continue button shows";
  form->ContinueButton->Show();
  const auto prompt = prompts->Current();
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->Intro,
            (std::vector<std::string>{
                "Your Configuration:", "  1) Windows XP or earlier and direct USB connection",
                "  2) Windows Vista and direct USB connection",
                "  3) FTP connection via ASUS, Slug, etc"}));
  EXPECT_EQ(prompt->Label, "Choose 1-3 [1]: ");

  // Only 1 to 3 are offered; a refused answer must not click anything.
  EXPECT_FALSE(prompts->Answer("4").empty());
  EXPECT_FALSE(prompts->Answer("x").empty());
  EXPECT_EQ(clicks.All(), "");
  // The list is numbered from 1 and ItemIndex from 0, so "3" selects index 2. The same answer also
  // presses Continue.
  EXPECT_EQ(prompts->Answer("3"), "");
  EXPECT_EQ(form->CommsSeln->ItemIndex(), 2);
  EXPECT_EQ(prompts->Answer(""), "");  // Enter keeps the choice
  EXPECT_EQ(form->CommsSeln->ItemIndex(), 2);
  EXPECT_EQ(clicks.All(), "ContinueButton ContinueButton ");
}

TEST_F(PromptTest, AScriptIsHighlightedByNumberAndTakenWithEnter) {
  form->CfgSeln->Show();
  form->FileSelect->SetItems({"Basic install", "Full install"});
  // Index 0 appears as "use 1" in the label.
  form->FileSelect->SetItemIndex(0);
  form->ChosenOptionMemo->SetLines({"Only the TAP."});
  auto prompt = prompts->Current();
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->Label, "Enter 1-2 to see a file's details, or press Enter to use 1: ");
  // The lines of the details memo are part of the introduction, indented by two blanks.
  EXPECT_NE(std::find(prompt->Intro.begin(), prompt->Intro.end(), "  Only the TAP."),
            prompt->Intro.end());
  // Kept to see that the key changes when another script is highlighted, since the prompt then has
  // different details to show.
  const std::string firstKey = prompt->Key;

  // A number only moves the highlight and clicks nothing; the empty answer below takes the
  // highlighted script.
  prompts->Answer("2");
  EXPECT_EQ(form->FileSelect->ItemIndex(), 1);
  EXPECT_EQ(clicks.All(), "");
  EXPECT_NE(prompts->Current()->Key, firstKey) << "the screen is shown again with its details";
  prompts->Answer("");
  EXPECT_EQ(clicks.All(), "CfgButton ");
}

TEST_F(PromptTest, TheSplashAndTheEndAreEnter) {
  form->StartLabel->Show();
  EXPECT_EQ(prompts->Current()->Label, "Start Installation: press Enter ");
  // Where Enter is the only choice, any text counts as Enter.
  prompts->Answer("anything");
  form->StartLabel->Hide();
  form->CloseButton->Show();
  EXPECT_EQ(prompts->Current()->Kind, TPromptKind::Close);
  prompts->Answer("");
  EXPECT_EQ(clicks.All(), "StartLabel CloseButton ");
}

TEST_F(PromptTest, AButtonOfAnUnknownScreenStillGetsAPrompt) {
  // SetUp knows nothing of this button, so it is bound here. Its prompt is built from the caption
  // alone.
  auto* button = form->Add<TButton>("RetryButton");
  button->SetCaption("Try Again");
  clicks.Bind(button);
  EXPECT_EQ(prompts->Current()->Label, "Try Again: press Enter ");
  prompts->Answer("");
  EXPECT_EQ(clicks.All(), "RetryButton ");
}

TEST_F(PromptTest, TheFtpSettingsAreARowOfPromptsEndingInContinue) {
  form->FtpSettings->Show();
  form->ContinueButton->Show();
  std::vector<std::string> labels;
  // One answer for each prompt of the row. The label is read before answering, because an accepted
  // answer moves on to the next prompt.
  for (const std::string answer : {"1", "10.0.0.5", "2121", "bob", "pw?x"}) {
    labels.push_back(prompts->Current()->Label);
    EXPECT_EQ(prompts->Answer(answer), "") << answer;
  }
  EXPECT_EQ(labels,
            (std::vector<std::string>{"Connect by 1-2 [1]: ", "IP Address [192.168.1.77]: ",
                                      "Toppy FTP Port [21]: ", "Toppy FTP User Name [anonymous]: ",
                                      "Toppy FTP Password (Enter keeps the one set): "}));
  // The address is split over four fields of three characters each, with the number set to the
  // right: 10 becomes " 10" and 5 becomes "  5".
  EXPECT_EQ(form->IPA1->Text(), " 10");
  EXPECT_EQ(form->IPA4->Text(), "  5");
  EXPECT_EQ(form->port->Text(), "2121");
  EXPECT_EQ(form->UserName->Text(), "bob");
  EXPECT_EQ(form->Password->Text(), "pw?x");
  // The four earlier answers click nothing; only the last one presses Continue.
  EXPECT_EQ(clicks.All(), "ContinueButton ");
}

TEST_F(PromptTest, TheFtpPasswordPromptIsSecretAndEnterKeepsTheValues) {
  form->FtpSettings->Show();
  form->ContinueButton->Show();
  // Connection choice, address, port and user name come first and may be shown while typed; the
  // fifth prompt, the password, may not.
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(prompts->Current()->Secret);
    prompts->Answer("");
  }
  EXPECT_TRUE(prompts->Current()->Secret);
  prompts->Answer("");
  EXPECT_EQ(form->Password->Text(), "mulberry");
  // Enter at the address prompt leaves the fields as they were, including the blanks in front.
  EXPECT_EQ(form->IPA3->Text(), "  1");
  EXPECT_EQ(clicks.All(), "ContinueButton ");
}

TEST_F(PromptTest, TheHostNameSelectsTheHostAndBadAddressesAreAskedAgain) {
  form->FtpSettings->Show();
  form->ContinueButton->Show();
  // The second choice leads to a prompt for the host name in place of the one for the address.
  prompts->Answer("2");
  EXPECT_EQ(prompts->Current()->Label, "Hostame [slug]: ");
  prompts->Answer("toppy.local");
  EXPECT_EQ(form->ServerName->Text(), "toppy.local");
  EXPECT_EQ(form->ServerIDSeln->ItemIndex(), 1);

  // A new controller begins at the first prompt of the row, so "1" is taken as the connection
  // choice again, although the first controller had already passed it.
  TPromptController again(*form);
  form->FtpSettings->Hide();
  again.Current();
  form->FtpSettings->Show();
  again.Answer("1");
  // Too few parts, too many parts, a part of four digits, and no numbers: each is refused.
  for (const std::string bad : {"1.2.3", "1.2.3.4.5", "1.2.3.4567", "nonsense"})
    EXPECT_FALSE(again.Answer(bad).empty()) << bad;
  // A search with rfind from position 0 can match only at the start, so this tests for a prefix.
  // The refusals have left the controller at the address prompt.
  EXPECT_EQ(again.Current()->Label.rfind("IP Address", 0), 0u);
  // A number the screen's check refuses is left for that check, as typing it would be.
  EXPECT_EQ(again.Answer("256.1.1.1"), "");
  EXPECT_EQ(form->IPA1->Text(), "256");
}

TEST_F(PromptTest, AFailedFtpCheckShowsTheScreenAgainWithItsMessage) {
  form->FtpSettings->Show();
  form->ContinueButton->Show();
  // Replaces the recorder on this button with the visible effect of a failed check: a message
  // appears and the settings screen stays open.
  form->ContinueButton->OnClick = [this] {
    form->FtpLabel->SetCaption("Please correct invalid IP address and then click below");
    form->FtpLabel->Show();
  };
  const std::string firstKey = prompts->Current()->Key;
  // Five empty answers go through the whole row, and the last one presses Continue.
  for (int i = 0; i < 5; ++i) prompts->Answer("");
  const auto prompt = prompts->Current();
  // The screen is the same as before, so the changed key is what tells a caller to print it again
  // with the message.
  EXPECT_NE(prompt->Key, firstKey);
  // Intro[1] is read next, so a shorter introduction has to stop the test here.
  ASSERT_GE(prompt->Intro.size(), 2u);
  EXPECT_EQ(prompt->Intro[1], "Please correct invalid IP address and then click below");
}
