#include <gtest/gtest.h>

#include <string>

#include "ScreensTest.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class InstallRunTest : public TScreensTest {
 protected:
  void SetUp() override {
    TScreensTest::SetUp();
    loop.SetRealGrace(0.5);
    PackageFile("Stowmaster.cfg", "Title: Screens Test\r\n");
  }
  // Until the script reader exists the run stops before the set-up screens, saying nothing.
  bool ReaderMissing() const { return ReceiverRun.InstallFailed && Log().empty(); }
};

TEST_F(InstallRunTest, FirstRunOverFtpShowsBothScreensAndSavesTheChoice) {
  loop.When([this] { return form->CommsSeln->Showing() && DisplayRun.SetupScreenOpen; },
            [this] {
              form->CommsSeln->Choose(2);
              form->ContinueButton->Click();
            });
  loop.When([this] { return form->FtpSettings->Showing() && DisplayRun.SetupScreenOpen; },
            [this] {
              form->IPA2->SetText("256");
              form->Password->SetText("pa55-word");
              form->ContinueButton->Click();
            });
  loop.When([this] { return form->FtpLabel->Showing() && DisplayRun.SetupScreenOpen; },
            [this] {
              form->IPA2->SetText("255");
              form->ContinueButton->Click();
            });
  RunInstall();
  ASSERT_FALSE(ReaderMissing()) << "the run read no script";

  EXPECT_EQ(loop.PendingActions(), 0u);
  EXPECT_EQ(ReceiverRun.CommsMode, CommsMode::Ftp);
  const std::string ini = package->Read("Stowmaster.ini");
  EXPECT_TRUE(Contains(ini, "Mode=2\r\n")) << ini;
  EXPECT_TRUE(Contains(ini, "IP Field 2=255\r\n")) << ini;
  EXPECT_TRUE(Contains(ini, "NoConfigScreens=0\r\n")) << ini;
  EXPECT_FALSE(Contains(ini, "pa55-word"));

  ASSERT_TRUE(form->CloseButton->Visible());
  EXPECT_TRUE(form->Close());
  const std::string log = package->Read("Screens Test_log.txt");
  EXPECT_TRUE(Contains(log, "Log file for installation of Screens Test\r\n")) << log;
  EXPECT_FALSE(Contains(log, "pa55-word")) << log;
}

TEST_F(InstallRunTest, NoConfigScreensRunUsesTheStoredChoiceAndLeavesTheFile) {
  const std::string ini =
      "[Intro]\r\nStored: =yesterday\r\n[Comms Settings]\r\nMode=1\r\n"
      "[Application Settings]\r\nNoConfigScreens=1\r\n";
  PackageFile("Stowmaster.ini", ini);
  RunInstall();  // a screen shown here would wait for a user who never comes
  ASSERT_FALSE(ReaderMissing()) << "the run read no script";

  EXPECT_FALSE(form->CommsSeln->Visible());
  EXPECT_EQ(ReceiverRun.CommsMode, CommsMode::Usb);
  EXPECT_TRUE(ReceiverRun.UseVistaDriver);
  EXPECT_EQ(package->Read("Stowmaster.ini"), ini);
}

}  // namespace
