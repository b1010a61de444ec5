// The packages in examples/ over USB: the whole run over the component and the simulated
// receiver, as a user with a receiver on the cable runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "UsbTestSupport.h"
#include "UserConfig.h"
#include "receiver/UsbComponentAdapter.h"
#include "ui/MainForm.h"

namespace fs = std::filesystem;

namespace {

class ExamplesOverUsbTest : public TUsbTest {
 protected:
  void SetUp() override {
    TUsbTest::SetUp();
    loop.SetRealGrace(10);
  }

  // The example's files, and settings that choose the first USB driver without the screens.
  void UseExample(const std::string& name) {
    fs::copy(fs::path(STOWMASTER_SOURCE_DIR) / "examples" / name, package->Path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    PackageFile("Stowmaster.ini",
                "[Comms Settings]\r\nMode=0\r\n[Application Settings]\r\nNoConfigScreens=1\r\n");
    ASSERT_TRUE(sim.Plug());
  }
  void Answer(const std::string& question, bool yes) {
    loop.When(
        [this, question] {
          return form->YesButton->Visible() && DisplayRun.LastMessage == question;
        },
        [this, yes] { (yes ? form->YesButton : form->NoButton)->Click(); });
  }
  void Choose(int item) {
    loop.When([this] { return form->CfgSeln->Visible(); },
              [this, item] {
                form->FileSelect->Choose(item);
                form->CfgButton->Click();
              });
  }
  bool Logged(const std::string& line) const {
    const auto log = Log();
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  std::string Dump() const {
    std::string text;
    for (const auto& line : Log()) text += line + "\n";
    return text;
  }
  std::string Read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Example(const std::string& relative) const {
    return Read(fs::path(STOWMASTER_SOURCE_DIR) / "examples" / relative);
  }
  std::string Outcome() const {
    const auto& lines = form->Memo->Lines();
    return lines.empty() || !form->Memo->Visible() ? std::string() : lines.front();
  }
};

// Every skin arrives in the settings folder the script makes; a skin and the settings the user
// has already stay as they are.
TEST_F(ExamplesOverUsbTest, TheWildcardExampleKeepsWhatTheUserHas) {
  UseExample("wildcard");
  const fs::path skins = OnDisk("ProgramFiles/Settings/ChannelGuide/Skins");
  fs::create_directories(skins);
  std::ofstream(skins / "Night.bmp", std::ios::binary) << "the user's own";
  std::ofstream(OnDisk("ProgramFiles/Settings/ChannelGuide/Skins.ini"), std::ios::binary)
      << "[Skins]\r\nCurrent=Sea\r\n";
  RunInstall();
  SCOPED_TRACE(Dump());
  EXPECT_FALSE(ReceiverRun.InstallFailed);
  EXPECT_EQ(Read(skins / "Autumn.bmp"), Example("wildcard/Source/Skins/Autumn.bmp"));
  EXPECT_EQ(Read(skins / "Sea.bmp"), Example("wildcard/Source/Skins/Sea.bmp"));
  EXPECT_EQ(Read(skins / "Night.bmp"), "the user's own");
  EXPECT_EQ(Read(OnDisk("ProgramFiles/Settings/ChannelGuide/Skins.ini")),
            "[Skins]\r\nCurrent=Sea\r\n");
  EXPECT_TRUE(
      Logged("#:\\ProgramFiles\\Settings\\ChannelGuide\\Skins\\Night.bmp already exists "
             "and not overwritten"));
  EXPECT_EQ(Outcome(), "The Channel Guide skins are on your Toppy.");
}

// The program goes to the receiver first; then the firmware goes to the loader that the user's
// own settings name (a package never names one), or the receiver is restarted instead.
TEST_F(ExamplesOverUsbTest, TheFirmwareExampleLoadsTheFirmwareOrRestarts) {
  for (const bool load : {true, false}) {
    SCOPED_TRACE(load ? "load" : "restart");
    TearDown();
    SetUp();
    TUserConfig config;
    config.SetLoader(config.Script("loader.sh", "echo \"loading $1\"\n") + " {firmware}");
    UseExample("firmware");
    Answer("Load the new firmware now?", load);
    RunInstall();
    SCOPED_TRACE(Dump());
    EXPECT_EQ(Read(OnDisk("ProgramFiles/Auto Start/FirmwareInfo.tap")),
              Example("firmware/Source/FirmwareInfo.tap"));
    EXPECT_EQ(Logged("loading " + (package->Path() / "Source" / "TF5800-2008.tfd").string()), load);
    EXPECT_EQ(Logged("Firmware handed over to loader.sh"), load);
    EXPECT_EQ(Logged("Toppy has been instructed to reboot"), !load);
    EXPECT_FALSE(ReceiverRun.InstallFailed);
    EXPECT_EQ(Outcome(), "Firmware Info is on your Toppy.");
  }
}

TEST_F(ExamplesOverUsbTest, TheChoiceExampleRunsTheChosenScript) {
  UseExample("choice");
  Choose(1);
  RunInstall();
  SCOPED_TRACE(Dump());
  EXPECT_FALSE(ReceiverRun.InstallFailed);
  EXPECT_TRUE(Logged("Selected cfg file with summary: Update of the program only"));
  EXPECT_EQ(Read(OnDisk("ProgramFiles/Auto Start/ChannelGuide.tap")),
            Example("choice/Source/ChannelGuide.tap"));
  EXPECT_FALSE(fs::exists(OnDisk("ProgramFiles/Settings")));
  EXPECT_TRUE(Logged("Channel Guide is updated - restart your Toppy to use the new version"));
}

}  // namespace
