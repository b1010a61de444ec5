// A --demo run shows what the package check finds in the scripts it reads, as routine messages
// after the script choice; a run whose package asks for demonstration mode does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "app/DemoFindings.h"
#include "app/Program.h"
#include "check/PackageCheck.h"

namespace {

class DemoFindingsTest : public TRunTest {
 protected:
  void SetUp() override {
    TRunTest::SetUp();
    PackageFile("Stowmaster.cfg", "AllowExtraCfg\r\nUseDemoMode\r\nSaveLog to: Nowhere\\\r\n");
    PackageFile("StowmasterA.cfg",
                "##Summary: A\r\nShowMessage: Nothing Else\r\nMsgTime: soon\r\n");
    PackageFile("StowmasterB.cfg", "##Summary: B\r\nSuccessTxtFile: Missing.txt\r\n");
    loop.When([this] { return form->CfgSeln->Visible(); }, [this] { form->CfgButton->Click(); });
  }
  void TearDown() override {
    SetDemoFindings({});
    TRunTest::TearDown();
  }

  // The check as the program makes it before the window, which leaves the run's state to it.
  void CheckLikeTheProgram() {
    PrepareDemoFindings(package->Path().string(), "");
    SetLoop(&loop);
    MainForm = form.get();
  }

  long Count(const std::string& line) const {
    const auto log = Log();
    return std::count(log.begin(), log.end(), line);
  }
};

const char* const kFirst =
    "Stowmaster.cfg:3: warning: \"SaveLog to:\" folder \"Nowhere\\\" does not exist; no log "
    "would be written";
const char* const kChosen =
    "StowmasterA.cfg:2: warning: the run leaves this line out: the statement table takes the "
    "\"Else\" in it for an Else: line";
const char* const kReaderMessage =
    "Message time error in following configuration file line: MsgTime: soon";

TEST_F(DemoFindingsTest, ADemoRunShowsTheFindingsOfTheFirstAndTheChosenScript) {
  SetProgramDemoMode(true);
  CheckLikeTheProgram();
  RunInstall();
  EXPECT_EQ(Count(kFirst), 1);
  EXPECT_EQ(Count(kChosen), 1);
  // The run says its own reader's messages itself, once.
  EXPECT_EQ(Count(kReaderMessage), 1);
  for (const std::string& line : Log()) EXPECT_EQ(line.find("StowmasterB.cfg"), std::string::npos);
  const auto log = Log();
  const auto first = std::find(log.begin(), log.end(), kFirst);
  EXPECT_LT(first, std::find(log.begin(), log.end(), kChosen));
  EXPECT_LT(std::find(log.begin(), log.end(), kChosen),
            std::find(log.begin(), log.end(), kReaderMessage));
}

TEST_F(DemoFindingsTest, ARunInTheDemonstrationModeOfItsScriptShowsNone) {
  CheckLikeTheProgram();
  RunInstall();
  EXPECT_EQ(Count(kFirst), 0);
  EXPECT_EQ(Count(kChosen), 0);
  EXPECT_EQ(Count(kReaderMessage), 1);
}

}  // namespace
