// The real program in the terminal on the example package, driven through its standard input.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ProgramRun.h"

namespace fs = std::filesystem;

namespace {

class ProgramTest : public TProgramRunTest {
 protected:
  void SetUp() override {
    TProgramRunTest::SetUp();
    if (HasFatalFailure()) return;
    const fs::path demo = fs::path(STOWMASTER_SOURCE_DIR) / "examples/demo";
    ASSERT_TRUE(fs::exists(demo / "Stowmaster.cfg")) << "needs examples/demo";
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
    WriteScript(
        "UseDemoMode\r\nTitle: Quick\r\nMsgTime: 0.05\r\nSuccessMsg: Quick run done\r\n"
        "UserConditional: Go on?\r\n  ShowMessage: Going on [0]\r\nEndCondition:\r\n");
    successMessage = "Quick run done";
  }

  std::string successMessage = "Completed satisfactorily";
};
}  // namespace

TEST_F(ProgramTest, TheDemonstrationRunsToItsSuccessAndEnterClosesWithStatusOne) {
  auto child = Start();
  ASSERT_TRUE(Drive(*child)) << child->Output();
  EXPECT_NE(child->Output().find(successMessage), std::string::npos) << child->Output();
  child->Write("\n");
  EXPECT_EQ(child->Wait(30), 1) << child->Output();
  EXPECT_TRUE(LogWritten());
  // What the terminal showed, kept for a person to read: the run as a user without a terminal
  // (a pipe, a log collector) sees it.
  const fs::path artefacts = fs::path(STOWMASTER_BINARY_DIR) / "artefacts";
  fs::create_directories(artefacts);
  std::ofstream(artefacts / "terminal-demo-run.txt", std::ios::binary) << child->Output();
  EXPECT_EQ(child->Output().find('\x1b'), std::string::npos) << "no control sequences in a pipe";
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
  // The No took the jump past the block: its message is in no line.
  const std::vector<std::string> expected = {
      "Log file for installation of Quick",
      "",
      "Title set to \"Quick\"",
      "Communicating with Toppy OK",
      "About to process line: MsgTime: 0.05",
      "About to process line: SuccessMsg: Quick run done",
      "About to process line: UserConditional: Go on?",
      "Go on?",
      "",
      "Go on?: No",
      "About to process line: ",
      "About to process line: GoTo: 7",
      "About to process line: ",
      "Quick run done",
  };
  auto log = LogLines("Quick");
  ASSERT_GE(log.size(), 2u);
  EXPECT_TRUE(IsDateLine(log[1])) << log[1];
  log.erase(log.begin() + 1);
  EXPECT_EQ(log, expected);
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

TEST_F(ProgramTest, CtrlCAndNoGoOnToTheSuccessAndTheLogFile) {
  WriteScript(
      "UseDemoMode\r\nTitle: Carry On\r\nMsgTime: 0.05\r\nSuccessMsg: Carried on\r\n"
      "ShowMessage: First step [3]\r\nShowMessage: Second step [0]\r\n");
  auto child = Start();
  // Through the set-up screens to the first message, which stays up for a while.
  ASSERT_TRUE(Drive(*child, "y", "First step")) << child->Output();
  child->Signal(SIGINT);
  ASSERT_TRUE(Drive(*child, "y", "Abort the Installation? [y/n]")) << child->Output();
  child->Write("n\n");
  ASSERT_TRUE(Drive(*child)) << child->Output();
  EXPECT_NE(child->Output().find("Carried on"), std::string::npos) << child->Output();
  child->Write("\n");
  EXPECT_EQ(child->Wait(30), 1) << child->Output();
  // The run went on where it was stopped: nothing skipped, nothing done twice.
  const std::vector<std::string> expected = {
      "Log file for installation of Carry On",
      "",
      "Title set to \"Carry On\"",
      "Communicating with Toppy OK",
      "About to process line: MsgTime: 0.05",
      "About to process line: SuccessMsg: Carried on",
      "About to process line: ShowMessage: First step [3]",
      "First step",
      "About to process line: ShowMessage: Second step [0]",
      "Second step",
      "About to process line: ",
      "Carried on",
  };
  auto log = LogLines("Carry On");
  ASSERT_GE(log.size(), 2u);
  EXPECT_TRUE(IsDateLine(log[1])) << log[1];
  log.erase(log.begin() + 1);
  EXPECT_EQ(log, expected);
}

// A question with help text is asked once: the help pane that the answer hides is not a new
// question, so a person (or a script) answering each prompt gives exactly one answer.
TEST_F(ProgramTest, AQuestionWithHelpIsAskedOnce) {
  WriteScript(
      "UseDemoMode\r\nTitle: Helped\r\nMsgTime: 0.05\r\n"
      "UserConditional: First?\r\nHelp: Some help\r\n  ShowMessage: In first [0]\r\n"
      "EndCondition:\r\n"
      "UserConditional: Second?\r\nHelp: More help\r\n  ShowMessage: In second [0]\r\n"
      "EndCondition:\r\n");
  auto child = Start();
  ASSERT_TRUE(Drive(*child, "y")) << child->Output();
  std::size_t prompts = 0;
  for (std::size_t at = child->Output().find("[y/n]"); at != std::string::npos;
       at = child->Output().find("[y/n]", at + 1))
    ++prompts;
  EXPECT_EQ(prompts, 2u) << child->Output();
  child->Write("\n");
  EXPECT_EQ(child->Wait(30), 1) << child->Output();
}

// Two runs of one package would share its temporary file and log: the second is refused until
// the first has ended, however it ended.
TEST_F(ProgramTest, ASecondRunOfARunningPackageIsRefusedUntilTheFirstEnds) {
  UseQuickScript();
  auto first = Start();
  ASSERT_TRUE(Drive(*first, "y", "[y/n]")) << first->Output();
  {
    auto second = Start();
    EXPECT_EQ(second->Wait(30), 2) << second->Output();
    EXPECT_EQ(second->Output(), "Stowmaster is already running for this package\n");
  }
  first->Signal(SIGKILL);
  first->Wait(30);
  EXPECT_FALSE(LogWritten());
  auto third = Start();
  driven = 0;
  ASSERT_TRUE(Drive(*third, "y")) << third->Output();
  third->Write("\n");
  EXPECT_EQ(third->Wait(30), 1) << third->Output();
}

// An ending from outside closes like the close path: the wrap-up runs and the log is written.
TEST_F(ProgramTest, ATerminationSignalOrAHangUpMidRunWritesTheLogAndEndsWithStatusOne) {
  UseQuickScript();
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    fs::remove(package.Path() / "Quick_log.txt");
    auto child = Start();
    driven = 0;
    ASSERT_TRUE(Drive(*child, "y", "[y/n]")) << child->Output();
    child->Signal(signal);
    EXPECT_EQ(child->Wait(30), 1) << child->Output();
    EXPECT_TRUE(LogWritten());
  }
}

TEST_F(ProgramTest, PipedInputThatRunsOutMidRunWritesTheLogAndEndsWithStatusOne) {
  UseQuickScript();
  auto child = Start();
  child->CloseInput();
  EXPECT_EQ(child->Wait(30), 1) << child->Output();
  EXPECT_NE(child->Output().find("The input has ended"), std::string::npos) << child->Output();
  EXPECT_TRUE(LogWritten());
}

// The program run from the build folder finds the USB library that the same build made.
TEST_F(ProgramTest, TheProgramInTheBuildFolderFindsItsUsbLibrary) {
  WriteScript("Title: Over USB\r\nMsgTime: 0.05\r\n");
  auto child = Start();
  ASSERT_TRUE(Drive(*child, "y", "TFDLL.DLL")) << child->Output();
  EXPECT_NE(child->Output().find("Found TFDLL.DLL."), std::string::npos) << child->Output();
  child->Signal(SIGTERM);
  EXPECT_EQ(child->Wait(30), 1) << child->Output();
}

// Without a display that opens, the program says so in one line and runs in the terminal: the
// window toolkit, which would end the process, is never started.
TEST_F(ProgramTest, WithoutADisplayThatOpensTheRunGoesOnInTheTerminal) {
  UseQuickScript();
  const std::pair<const char*, const char*> cases[] = {
      {"", "no display is set"},
      {":9999", "the display :9999 cannot be opened"},
      {"127.0.0.1:9999", "the display 127.0.0.1:9999 cannot be opened"},
  };
  for (const auto& [display, why] : cases) {
    SCOPED_TRACE(display);
    TEnvironmentChange change;
    change.Set("DISPLAY", display);
    change.Set("WAYLAND_DISPLAY", "");
    change.Set("QT_QPA_PLATFORM", "");
    TChildProcess child({program.string(), "--package", package.Path().string()});
    driven = 0;
    ASSERT_TRUE(Drive(child)) << child.Output();
    EXPECT_EQ(child.Output().rfind(std::string("stowmaster: no window can be opened (") + why +
                                       "): running in the terminal\n",
                                   0),
              0u)
        << child.Output();
    child.Write("\n");
    EXPECT_EQ(child.Wait(30), 1) << child.Output();
  }
}

// A package on a read-only medium or in another user's folder: its log, settings and temporary
// file go to the user's own folders for the package, and the package is left as it was.
class ReadOnlyPackageTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped()) return;
    UseQuickScript();
    package.Write("Stowmaster.ini", "[Comms Settings]\r\nMode=1\r\n");
    for (const char* name : {"home", "state", "config"}) {
      fs::create_directories(home.Path() / name);
      fs::permissions(home.Path() / name, fs::perms::all);
    }
    fs::permissions(home.Path(), fs::perms::owner_all | fs::perms::others_exec);
    environment.Set("HOME", (home.Path() / "home").string());
    environment.Set("XDG_STATE_HOME", (home.Path() / "state").string());
    environment.Set("XDG_CONFIG_HOME", (home.Path() / "config").string());
    // Root writes anywhere: the run then goes as an unprivileged user, for whom the package,
    // owned by root, is read-only.
    const fs::perms readOnly = geteuid() == 0 ? fs::perms::owner_all | fs::perms::group_read |
                                                    fs::perms::group_exec | fs::perms::others_read |
                                                    fs::perms::others_exec
                                              : fs::perms::owner_read | fs::perms::owner_exec;
    fs::permissions(package.Path(), readOnly);
    before = Listing(package.Path());
  }
  void TearDown() override { fs::permissions(package.Path(), fs::perms::owner_all); }

  std::unique_ptr<TChildProcess> StartUnprivileged() {
    std::vector<std::string> argv = {program.string(), "--console", "--package",
                                     package.Path().string()};
    if (geteuid() == 0)
      argv.insert(argv.begin(),
                  {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    driven = 0;
    return std::make_unique<TChildProcess>(argv);
  }

  // The one folder below a user folder's "stowmaster/packages/".
  fs::path KeyFolder(const char* kind) const {
    const fs::path packages = home.Path() / kind / "stowmaster/packages";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(packages, ec)) return entry.path();
    return {};
  }

  static std::map<std::string, std::string> Listing(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().string()] =
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
  }

  std::map<std::string, std::string> before;
};

TEST_F(ReadOnlyPackageTest, TheLogAndSettingsGoToTheUsersOwnFoldersAndAreReadFromThere) {
  auto first = StartUnprivileged();
  ASSERT_TRUE(Drive(*first)) << first->Output();
  first->Write("\n");
  EXPECT_EQ(first->Wait(30), 1) << first->Output();
  EXPECT_NE(first->Output().find("Choose 1-3 [2]"), std::string::npos) << "the package's choice";

  const fs::path state = KeyFolder("state"), config = KeyFolder("config");
  const std::string key = package.Path().filename().string() + "-";
  EXPECT_EQ(state.filename().string().rfind(key, 0), 0u) << state;
  EXPECT_EQ(config.filename().string().rfind(key, 0), 0u) << config;
  EXPECT_NE(first->Output().find("The package folder cannot be written: the log goes to " +
                                 state.string() + "/ and the settings to " +
                                 (config / "Stowmaster.ini").string()),
            std::string::npos)
      << first->Output();
  EXPECT_TRUE(fs::exists(state / "Quick_log.txt"));
  std::ifstream saved(config / "Stowmaster.ini", std::ios::binary);
  const std::string settings((std::istreambuf_iterator<char>(saved)), {});
  EXPECT_NE(settings.find("Mode=1"), std::string::npos) << settings;
  EXPECT_EQ(Listing(package.Path()), before) << "nothing written into the package";

  // The next run takes the user's own copy.
  std::ofstream(config / "Stowmaster.ini", std::ios::binary) << "[Comms Settings]\r\nMode=0\r\n";
  auto second = StartUnprivileged();
  ASSERT_TRUE(Drive(*second)) << second->Output();
  second->Write("\n");
  EXPECT_EQ(second->Wait(30), 1) << second->Output();
  EXPECT_NE(second->Output().find("Choose 1-3 [1]"), std::string::npos) << second->Output();
}

// Started with nothing to do (as from the menu: no package, no script, and none beside the
// program), the terminal face shows how to start it and writes nothing into the program's
// own folder.
TEST_F(ProgramTest, AStartWithNothingToDoShowsTheUsageAndWritesNothing) {
  const fs::path own = program.parent_path();
  ASSERT_FALSE(fs::exists(own / "Stowmaster.cfg"));
  std::vector<std::string> before;
  for (const auto& entry : fs::directory_iterator(own)) before.push_back(entry.path().string());
  TChildProcess child({program.string(), "--console"});
  EXPECT_EQ(child.Wait(30), 2) << child.Output();
  EXPECT_EQ(child.Output().rfind("stowmaster: no package to install: give its folder with "
                                 "--package DIR\nUsage: stowmaster",
                                 0),
            0u)
      << child.Output();
  std::vector<std::string> after;
  for (const auto& entry : fs::directory_iterator(own)) after.push_back(entry.path().string());
  EXPECT_EQ(after, before);
}

// Answers piped in all at once answer the prompts one each, in order: the connection screen,
// the two questions, then Close.
TEST_F(ProgramTest, PipedAnswersAnswerOnePromptEachInOrder) {
  auto child = Start();
  child->Write("\ny\nn\n\n");
  child->CloseInput();
  EXPECT_EQ(child->Wait(kRunLimit), 1) << child->Output();
  const std::string& out = child->Output();
  const std::size_t yes = out.find("switched on?: Yes"), no = out.find("being present (Y/N)?: No");
  EXPECT_NE(yes, std::string::npos) << out;
  EXPECT_NE(no, std::string::npos) << out;
  EXPECT_LT(yes, no);
  EXPECT_EQ(out.find("Please answer"), std::string::npos) << out;
  EXPECT_EQ(out.find("The input has ended"), std::string::npos) << out;
  EXPECT_TRUE(LogWritten());
}
