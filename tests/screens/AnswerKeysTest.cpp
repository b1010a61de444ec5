// The letter keys that answer a question in the window: Y and N on the script's Yes/No
// question, and only N on the abort question, where a stray Y must not end the installation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ScreensTest.h"

namespace {

class AnswerKeysTest : public TScreensTest {
 protected:
  void SetUp() override {
    TScreensTest::SetUp();
    PackageFile("Stowmaster.ini", "[Application Settings]\r\nNoConfigScreens=1\r\n");
    PackageFile(
        "Stowmaster.cfg",
        "Title: Keys\r\nUseDemoMode\r\nUserConditional: Extras (Y/N)?\r\nEndCondition:\r\n");
  }
  bool Asking() const { return form->YesButton->Showing() && !form->AYS->Showing(); }
  bool Logged(const std::string& line) const {
    const auto log = Log();
    return std::find(log.begin(), log.end(), line) != log.end();
  }
};

TEST_F(AnswerKeysTest, YAnswersYesAndNAnswersNo) {
  PackageFile("Stowmaster.cfg",
              "Title: Keys\r\nUseDemoMode\r\nUserConditional: Extras (Y/N)?\r\nEndCondition:\r\n"
              "UserConditional: Skins?\r\nEndCondition:\r\n");
  loop.When([this] { return Asking(); },
            [this] {
              form->KeyDown('Y');
              loop.When([this] { return Asking() && Logged("Extras (Y/N)?: Yes"); },
                        [this] { form->KeyDown('N'); });
            });
  RunInstall();
  EXPECT_EQ(loop.PendingActions(), 0u) << "the keys answered both questions";
  EXPECT_TRUE(Logged("Extras (Y/N)?: Yes"));
  EXPECT_TRUE(Logged("Skins?: No"));
}

TEST_F(AnswerKeysTest, OnTheAbortQuestionYDoesNothingAndNAnswersNo) {
  bool stillAsked = false;
  loop.When([this] { return Asking(); }, [this] { form->Close(); });
  loop.When([this] { return form->AYS->Showing(); },
            [this, &stillAsked] {
              form->KeyDown('Y');
              stillAsked = form->AYS->Showing() && !form->Closed();
              form->KeyDown('N');
              loop.When([this] { return Asking(); }, [this] { form->KeyDown('N'); });
            });
  loop.When([this] { return !form->AYS->Showing() && Asking(); }, [this] { form->KeyDown('N'); });
  RunInstall();
  EXPECT_TRUE(stillAsked) << "Y left the abort question on show";
  EXPECT_EQ(loop.PendingActions(), 0u);
  EXPECT_FALSE(ScriptRun.AbortAsked);
  EXPECT_TRUE(Logged("Extras (Y/N)?: No")) << "N on the abort question did not answer the other";
}

}  // namespace
