// A receiver that restarts while an upload's complete new file is being put in place, against the
// fake receiver: it comes back at a new address and the copy settles from the folder's listing,
// whether the restart came right after the old file's delete or right after the rename was
// carried out. A receiver that stays away, or a user who aborts meanwhile, ends the copy failed
// with the line that says where the new file waits.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeUsbTestSupport.h"
#include "receiver/RestartDuringCopy.h"
#include "ui/MainForm.h"
#include "usb/EventHandler.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kDelete = 0x1005;
constexpr uint32_t kRename = 0x1006;
constexpr uint32_t kReady = 0x0100;
// Back as soon as the library looks for it: a wait of the loop's virtual time would run ahead
// of the library's opening, which takes real time.
constexpr int kBackAtOnce = 0;
constexpr int kNeverBack = -1;

const char* const kScript =
    "CopyFile: A.tap to \\ProgramFiles\\\r\n"
    "CopyFile: B.tap to \\ProgramFiles\\\r\n";

class RestartHealTest : public TFakeUsbTest {
 protected:
  void SetUp() override {
    TFakeUsbTest::SetUp();
    // The receiver's return is the fake's work on the library's threads: time must not jump
    // through the minute's wait while a loaded machine has not yet scheduled them.
    loop.SetTimerGrace(0.005);
    void* library = dlopen(RECEIVER_FAKEUSB_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    restartAfter_ =
        reinterpret_cast<void (*)(uint32_t, int, int)>(dlsym(library, "FakeUsbRestartAfter"));
    ASSERT_NE(restartAfter_, nullptr);
    PackageFile("Source/A.tap", newA);
    PackageFile("Source/B.tap", b);
  }
  void RestartAfter(uint32_t command, int returnMs) { restartAfter_(command, 1, returnMs); }

  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(OnDisk("ProgramFiles"))) {
      const std::string name = item.path().filename().string();
      if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".~sm") == 0) names.push_back(name);
    }
    return names;
  }
  bool LoggedLeftLine() const {
    for (const auto& line : Log())
      if (line.rfind("The complete new file was left on the receiver as \"#:\\ProgramFiles\\A.tap",
                     0) == 0)
        return true;
    return false;
  }

  const std::string oldA = Pattern(9000, 1);
  const std::string newA = Pattern(5000, 2);
  const std::string b = Pattern(700, 3);

 private:
  void (*restartAfter_)(uint32_t, int, int) = nullptr;
};

struct HealCase {
  const char* what;
  uint32_t restartAfter;
  bool oldFileThere;
};

class RestartHealCaseTest : public RestartHealTest,
                            public ::testing::WithParamInterface<HealCase> {};

TEST_P(RestartHealCaseTest, TheNewFileEndsUnderItsNameAndTheNextCopyWorks) {
  if (GetParam().oldFileThere) DiskFile("ProgramFiles/A.tap", oldA);
  RestartAfter(GetParam().restartAfter, kBackAtOnce);
  ASSERT_TRUE(fake.Plug());
  Run(kScript);

  EXPECT_TRUE(Holds(OnDisk("ProgramFiles/A.tap"), newA));
  EXPECT_TRUE(Holds(OnDisk("ProgramFiles/B.tap"), b)) << "the copy after it";
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  EXPECT_TRUE(Logged(kRestartDuringCopyText));
  EXPECT_TRUE(Logged("Successfully copied \"A.tap\" to \"#:\\ProgramFiles\\A.tap\""));
  EXPECT_FALSE(LoggedLeftLine());
  EXPECT_FALSE(Logged(kUsbRemovedText)) << "the restart is not a failure's cause";
  for (const auto& line : Log()) {
    EXPECT_NE(line.rfind("Error", 0), 0u) << line;
    EXPECT_NE(line.rfind("Failure", 0), 0u) << line;
  }
  EXPECT_GE(fake.Count(kReady), 2) << "the receiver was opened anew after it came back";
  EXPECT_EQ(Outcome(), "All done");
  EXPECT_EQ(ViolationText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Restarts, RestartHealCaseTest,
    ::testing::Values(HealCase{"right_after_the_old_files_delete", kDelete, true},
                      HealCase{"right_after_the_rename", kRename, true},
                      HealCase{"right_after_the_rename_of_a_new_name", kRename, false}),
    [](const auto& info) { return std::string(info.param.what); });

// A make-folder or delete whose answer the restart took: once the receiver is back, the folder's
// listing shows it was carried out, and it is not sent again.
struct SettledCase {
  const char* what;
  uint32_t restartAfter;
  const char* statement;
  const char* success;
};

class RestartSettlesTest : public RestartHealTest,
                           public ::testing::WithParamInterface<SettledCase> {};

TEST_P(RestartSettlesTest, TheListingSettlesWhatTheLostAnswerLeft) {
  DiskFile("ProgramFiles/Old.tap", "old");
  fs::create_directories(OnDisk("ProgramFiles/Empty"));
  RestartAfter(GetParam().restartAfter, kBackAtOnce);
  ASSERT_TRUE(fake.Plug());
  Run(std::string(GetParam().statement) + "CopyFile: B.tap to \\ProgramFiles\\\r\n");
  EXPECT_TRUE(Logged(GetParam().success));
  EXPECT_TRUE(Holds(OnDisk("ProgramFiles/B.tap"), b)) << "the copy after it";
  EXPECT_EQ(fake.Count(GetParam().restartAfter), 1) << "not sent again";
  EXPECT_FALSE(Logged(kUsbRemovedText)) << "the restart is not a failure's cause";
  EXPECT_EQ(Outcome(), "All done");
}

INSTANTIATE_TEST_SUITE_P(
    Restarts, RestartSettlesTest,
    ::testing::Values(SettledCase{"make_folder", 0x1007, "MkDir: \\ProgramFiles\\Sub\\\r\n",
                                  "Succesfully made directory \"#:\\ProgramFiles\\Sub\""},
                      SettledCase{"delete", kDelete, "DeleteFile: \\ProgramFiles\\Old.tap\r\n",
                                  "Successfully deleted \"#:\\ProgramFiles\\Old.tap\""},
                      SettledCase{"remove_folder", kDelete, "RmDir: \\ProgramFiles\\Empty\r\n",
                                  "Succesfully deleted directory \"#:\\ProgramFiles\\Empty\""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(RestartHealTest, AReceiverThatStaysAwayFailsTheCopyAfterAMinute) {
  DiskFile("ProgramFiles/A.tap", oldA);
  RestartAfter(kDelete, kNeverBack);
  ASSERT_TRUE(fake.Plug());
  Run(kScript);
  const auto log = Log();
  const auto failure =
      std::find(log.begin(), log.end(),
                std::string("Failure during copy of \"A.tap\" to \"#:\\ProgramFiles\\A.tap\""));
  ASSERT_NE(failure, log.end());
  EXPECT_NE(std::find(log.begin(), failure, kUsbRemovedText), failure) << "the cause comes first";
  EXPECT_TRUE(LoggedLeftLine());
  EXPECT_GE(loop.Now(), 60.0) << "it waited the minute";
  EXPECT_FALSE(fs::exists(OnDisk("ProgramFiles/A.tap"))) << "the delete was carried out";
}

TEST_F(RestartHealTest, AnAbortDuringTheWaitEndsTheCopyAtOnce) {
  DiskFile("ProgramFiles/A.tap", oldA);
  RestartAfter(kDelete, kNeverBack);
  ASSERT_TRUE(fake.Plug());
  double abortedAt = -1;
  loop.When([this] { return ProgressText() == kRestartDuringCopyText; },
            [&] {
              abortedAt = loop.Now();
              form->Close();
              form->AYS_Yes->Click();
            });
  PackageFile("Stowmaster.cfg", kScript);
  EXPECT_EQ(RunInstall(), 1);
  ASSERT_GE(abortedAt, 0);
  EXPECT_LT(loop.Now() - abortedAt, 10.0) << "the minute was not waited out";
  EXPECT_TRUE(LoggedLeftLine());
}

}  // namespace
