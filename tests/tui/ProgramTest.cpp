// The real program in the terminal on the example package, driven through its standard input.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ChildProcess.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {
constexpr double kRunLimit = 180;

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = fs::path(STOWMASTER_BINARY_DIR) / "src/main/stowmaster";
    const fs::path demo = fs::path(STOWMASTER_SOURCE_DIR) / "examples/demo";
    if (!fs::exists(program) || !fs::exists(demo / "Stowmaster.cfg"))
      GTEST_SKIP() << "needs the stowmaster executable and examples/demo";
    // A copy, so that the run's log file lands in the scratch folder.
    fs::copy(demo, package.Path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ifstream script(demo / "Stowmaster.cfg");
    std::stringstream text;
    text << script.rdbuf();
    scriptText = text.str();
    const std::size_t at = scriptText.find("SuccessMsg:");
    if (at != std::string::npos) {
      std::string line = scriptText.substr(at + 11, scriptText.find_first_of("\r\n", at) - at - 11);
      line.erase(0, line.find_first_not_of(" \t"));
      line.erase(line.find_last_not_of(" \t") + 1);
      successMessage = line;
    }
  }

  // A short script in place of the example's, for tests about the front end rather than the
  // package: the real program keeps its real display times, so the example takes most of a
  // minute while this one takes a moment.
  void UseQuickScript() {
    scriptText =
        "UseDemoMode\r\nTitle: Quick\r\nMsgTime: 0.05\r\nSuccessMsg: Quick run done\r\n"
        "UserConditional: Go on?\r\n  ShowMessage: Going on [0]\r\nEndCondition:\r\n";
    std::ofstream(package.Path() / "Stowmaster.cfg", std::ios::binary) << scriptText;
    successMessage = "Quick run done";
  }

  std::unique_ptr<TChildProcess> Start() {
    return std::make_unique<TChildProcess>(std::vector<std::string>{
        program.string(), "--console", "--package", package.Path().string()});
  }

  bool LogWritten() const {
    for (const auto& entry : fs::directory_iterator(package.Path()))
      if (entry.path().filename().string().ends_with("_log.txt")) return true;
    return false;
  }

  // Answers each prompt of the run as it is printed until the closing prompt shows (true),
  // or the stop prompt, when given, shows (true), or the time runs out (false).
  bool Drive(TChildProcess& child, const std::string& yesNo = "y", const std::string& stopAt = "") {
    std::size_t done = 0;
    for (;;) {
      const std::size_t end = child.Output().find('\n', done);
      if (end == std::string::npos) {
        if (!child.WaitFor("\n", kRunLimit, done)) return false;
        continue;
      }
      const std::string line = child.Output().substr(done, end - done);
      done = end + 1;
      if (!stopAt.empty() && line.find(stopAt) != std::string::npos) return true;
      if (line.rfind("Press Enter to close", 0) == 0) return true;
      if (line.find("[y/n]") != std::string::npos) {
        sawQuestion = true;
        child.Write(yesNo + "\n");
      } else if (line.rfind("Choose 1-", 0) == 0 || line.rfind("Connect by", 0) == 0 ||
                 line.rfind("Enter 1-", 0) == 0 ||
                 line.find(": press Enter") != std::string::npos ||
                 line.rfind("IP Address [", 0) == 0 || line.rfind("Hostame [", 0) == 0 ||
                 line.rfind("Toppy FTP", 0) == 0) {
        child.Write("\n");
      }
    }
  }

  fs::path program;
  ScratchFolder package;
  std::string scriptText;
  std::string successMessage = "Completed satisfactorily";
  bool sawQuestion = false;
};
}  // namespace

TEST_F(ProgramTest, TheDemonstrationRunsToItsSuccessAndEnterClosesWithStatusOne) {
  auto child = Start();
  ASSERT_TRUE(Drive(*child)) << child->Output();
  EXPECT_NE(child->Output().find(successMessage), std::string::npos) << child->Output();
  child->Write("\n");
  EXPECT_EQ(child->Wait(30), 1) << child->Output();
  EXPECT_TRUE(LogWritten());
}

TEST_F(ProgramTest, EndOfInputAfterTheRunIsTheCloseBoxWithStatusZero) {
  UseQuickScript();
  auto child = Start();
  ASSERT_TRUE(Drive(*child)) << child->Output();
  child->CloseInput();
  EXPECT_EQ(child->Wait(30), 0) << child->Output();
  EXPECT_TRUE(LogWritten());
}

TEST_F(ProgramTest, AYesNoQuestionTakesItsAnswer) {
  UseQuickScript();
  auto child = Start();
  ASSERT_TRUE(Drive(*child, "n")) << child->Output();
  EXPECT_TRUE(sawQuestion) << child->Output();
  EXPECT_NE(child->Output().find("Go on?: No"), std::string::npos) << child->Output();
  EXPECT_EQ(child->Output().find("Going on"), std::string::npos) << child->Output();
  child->CloseInput();
  EXPECT_EQ(child->Wait(30), 0);
}

TEST_F(ProgramTest, CtrlCAndYesAbortWithStatusOneAndNoLog) {
  auto child = Start();
  // The first prompt or message shows that the run is under way.
  ASSERT_TRUE(child->WaitFor("\n", kRunLimit)) << child->Output();
  child->Signal(SIGINT);
  ASSERT_TRUE(Drive(*child, "y", "Abort the Installation? [y/n]")) << child->Output();
  child->Write("y\n");
  EXPECT_EQ(child->Wait(30), 1) << child->Output();
  EXPECT_FALSE(LogWritten());
}

TEST_F(ProgramTest, JunkOnStandardInputEndsTheRunWithoutAHang) {
  auto child = Start();
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) & 0xFF);
  child->Write(junk);
  child->CloseInput();
  EXPECT_GE(child->Wait(kRunLimit), 0) << child->Output();
}
