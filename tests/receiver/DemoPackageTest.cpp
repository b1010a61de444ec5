// The demonstration package in examples/demo, run as a user runs it: the whole installation on
// the virtual loop, answering the set-up screen and both questions.
#include <filesystem>

#include "ReceiverTestFixture.h"

namespace fs = std::filesystem;

namespace {

// Runs against a private copy of the demonstration package, so the deletions and copies of an
// installation never touch the source tree.
class DemoPackageTest : public TReceiverTest {
 protected:
  // The base SetUp comes first because the copy needs the package folder. Overwriting lets the
  // demonstration's files win over any of the same name already there.
  void SetUp() override {
    TReceiverTest::SetUp();
    fs::copy(fs::path(STOWMASTER_SOURCE_DIR) / "examples/demo", package->Path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  // Registers the click ahead of time. It fires once the Yes button shows and the last message
  // begins with questionStart. The lambdas hold copies of their arguments because they run after
  // this call has returned.
  void Answer(const std::string& questionStart, bool yes) {
    loop.When(
        [this, questionStart] {
          return form->YesButton->Visible() && DisplayRun.LastMessage.rfind(questionStart, 0) == 0;
        },
        [this, yes] { (yes ? form->YesButton : form->NoButton)->Click(); });
  }
};

TEST_F(DemoPackageTest, InstallsEverythingInDemonstration) {
  // The set-up screen and both answers must be queued before RunInstall, as the test gets no turn
  // while the installation runs.
  loop.When([this] { return form->ContinueButton->Visible(); },
            [this] { form->ContinueButton->Click(); });
  Answer("Should Channel Guide start by itself", true);
  Answer("Do you want to simulate", false);

  EXPECT_EQ(RunInstall(), -1);

  EXPECT_FALSE(ReceiverRun.InstallFailed);
  EXPECT_EQ(ReceiverRun.CommsMode, CommsMode::Demonstration);
  // Nothing left pending means the set-up screen and both questions really appeared; a question
  // that never came would leave its action waiting.
  EXPECT_EQ(loop.PendingActions(), 0u);
  for (const std::string line :
       {"Succesfully made directory \"#:\\ProgramFiles\\Settings\\ChannelGuide\\Skins\"",
        "Successfully deleted \"#:\\ProgramFiles\\Auto Start\\ChannelGuide_v1.tap\"",
        "Successfully copied \"Channel Guide.tap\" to \"#:\\ProgramFiles\\Auto Start\\Channel "
        "Guide.tap\"",
        "Successfully copied \"ChannelGuide.ini\" to "
        "\"#:\\ProgramFiles\\Settings\\ChannelGuide\\ChannelGuide.ini\"",
        "Successfully copied \"Blue.bmp\" to "
        "\"#:\\ProgramFiles\\Settings\\ChannelGuide\\Skins\\Blue.bmp\"",
        "Successfully copied \"Sunset.bmp\" to "
        "\"#:\\ProgramFiles\\Settings\\ChannelGuide\\Skins\\Sunset.bmp\"",
        "Channel Guide 2.1 has been installed on your Toppy"}) {
    EXPECT_TRUE(Logged(line)) << line;
  }
  EXPECT_FALSE(Logged("Keeping your Channel Guide settings"));
  const auto& memo = form->Memo->Lines();
  EXPECT_NE(std::find(memo.begin(), memo.end(),
                      "News, more skins and help: http://www.example.com/channel-guide"),
            memo.end());
  EXPECT_FALSE(package->Exists("Stowmaster.temp"));
}

}  // namespace
