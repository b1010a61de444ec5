// The packages in examples/, run as a user runs them: the whole installation on the virtual
// loop, answering the set-up screen, the questions and the script choice. examples/demo asks for
// demonstration mode itself; the others are run with --demo.
#include <filesystem>

#include "app/Program.h"

#include "ReceiverTestFixture.h"

namespace fs = std::filesystem;

namespace {

// Fills the fixture's package folder with one example and queues the user's answers on the loop.
// They must be queued before RunInstall, which returns when the installation is over.
class DemoPackageTest : public TReceiverTest {
 protected:
  void SetUp() override {
    TReceiverTest::SetUp();
    CopyExample("demo");
  }
  void TearDown() override {
    // Demonstration mode is set through a free function and so outlives the fixture object;
    // without this reset the option set by one case would still hold in the next.
    SetProgramDemoMode(false);
    TReceiverTest::TearDown();
  }
  void CopyExample(const std::string& name) {
    // Copying a folder onto an existing one puts its contents there, subfolders included. Without
    // overwrite_existing, a file that is already in the package would make the copy throw.
    fs::copy(fs::path(STOWMASTER_SOURCE_DIR) / "examples" / name, package->Path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  void Answer(const std::string& questionStart, bool yes) {
    loop.When(
        [this, questionStart] {
          // The same Yes and No buttons serve several questions, so a visible button is not
          // enough: the message must also begin with the expected text. The rest of the question
          // need not be given.
          return form->YesButton->Visible() && DisplayRun.LastMessage.rfind(questionStart, 0) == 0;
        },
        [this, yes] { (yes ? form->YesButton : form->NoButton)->Click(); });
  }
};

TEST_F(DemoPackageTest, InstallsEverythingInDemonstration) {
  loop.When([this] { return form->ContinueButton->Visible(); },
            [this] { form->ContinueButton->Click(); });
  Answer("Should Channel Guide start by itself", true);
  Answer("Do you want to simulate", false);

  EXPECT_EQ(RunInstall(), -1);

  EXPECT_FALSE(ReceiverRun.InstallFailed);
  EXPECT_EQ(ReceiverRun.CommsMode, CommsMode::Demonstration);
  // Three actions were queued, the Continue click and two answers. A screen or question that did
  // not come up would leave its action pending and fail here.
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

// One example folder with the lines its run must log.
struct TExampleCase {
  const char* Folder;
  const char* Question;  // answered Yes; null when the package asks none
  std::vector<std::string> Logged;
};

TEST_F(DemoPackageTest, TheOtherExamplesRunWithTheDemoOption) {
  const std::vector<TExampleCase> cases = {
      {"wildcard",
       nullptr,
       {"Succesfully made directory \"#:\\ProgramFiles\\Settings\\ChannelGuide\\Skins\"",
        "Successfully copied \"Autumn.bmp\" to "
        "\"#:\\ProgramFiles\\Settings\\ChannelGuide\\Skins\\Autumn.bmp\"",
        "Successfully copied \"Sea.bmp\" to "
        "\"#:\\ProgramFiles\\Settings\\ChannelGuide\\Skins\\Sea.bmp\"",
        "Successfully copied \"Skins.ini\" to "
        "\"#:\\ProgramFiles\\Settings\\ChannelGuide\\Skins.ini\"",
        "The skins are installed - choose one in Channel Guide's menu"}},
      {"firmware",
       "Load the new firmware now?",
       {"Successfully copied \"FirmwareInfo.tap\" to \"#:\\ProgramFiles\\Auto "
        "Start\\FirmwareInfo.tap\"",
        "About to process line: LoadFw: TF5800-2008.tfd",
        "Done - the Toppy restarts and then starts Firmware Info"}},
      {"choice",
       nullptr,
       {"Selected cfg file with summary: Full installation",
        "Successfully copied \"ChannelGuide.tap\" to \"#:\\ProgramFiles\\Auto "
        "Start\\ChannelGuide.tap\"",
        "Successfully copied \"ChannelGuide.ini\" to "
        "\"#:\\ProgramFiles\\Settings\\ChannelGuide\\ChannelGuide.ini\"",
        "Channel Guide is installed - restart your Toppy to start it"}},
  };
  // The examples share one test body, so the fixture is rebuilt by hand for each. TearDown comes
  // first because the framework has already called SetUp; its own final TearDown then matches the
  // last SetUp made here.
  for (const TExampleCase& example : cases) {
    SCOPED_TRACE(example.Folder);
    TearDown();
    SetUp();
    // SetUp has just copied the demo example, whose files would mix with those of the example
    // under test.
    for (const auto& entry : fs::directory_iterator(package->Path())) fs::remove_all(entry);
    CopyExample(example.Folder);
    // This has to follow TearDown, which switches the option off again.
    SetProgramDemoMode(true);
    if (example.Question != nullptr) Answer(example.Question, true);
    // Queued whether or not the package offers a choice of scripts. Where the choice does not
    // appear the action stays unused, so pending actions are not counted in this test.
    loop.When([this] { return form->CfgSeln->Visible(); }, [this] { form->CfgButton->Click(); });

    EXPECT_EQ(RunInstall(), -1);

    EXPECT_FALSE(ReceiverRun.InstallFailed);
    for (const std::string& line : example.Logged) EXPECT_TRUE(Logged(line)) << line;
    EXPECT_TRUE(form->Memo->Visible());
  }
}

}  // namespace
