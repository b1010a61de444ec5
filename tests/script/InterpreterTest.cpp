/*
 * Runs small scripts and compares the action log, the messages shown and the state of the window
 * with exact expectations. RunScript takes script text the whole way, while several tests fill
 * ScriptRun.Statements themselves and call DoActions, to test the interpreter without the reader.
 * The table counts from 1 and its last entry is blank. Questions wait for a button, so the answer
 * is registered with loop.When before the run starts. ScriptRun, DisplayRun and ReceiverRun are
 * globals, which is why tests that loop over cases reset parts of them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ScriptTestSupport.h"
#include "app/RunState.h"
#include "script/Interpreter.h"
#include "script/ScriptReader.h"
#include "script/StatementTable.h"
#include "ui/MainForm.h"

namespace {
using TLines = std::vector<std::string>;

class InterpreterTest : public TScriptTest {
 protected:
  // Must be called before the run: it only registers the click, which happens once the question
  // has made the button visible.
  void Answer(TButton* button) {
    loop.When([button] { return button->Visible(); }, [button] { button->Click(); });
  }
};

TEST_F(InterpreterTest, ProgressBarForEightEntries) {
  std::string script;
  for (int n = 1; n <= 7; ++n) script += "SuccessMsg: step " + std::to_string(n) + "\n";
  RunScript(script);
  // Seven statements and the blank end entry make eight entries, with one bar position for each.
  EXPECT_EQ(recorder.barPositions, (std::vector<int>{11, 24, 37, 49, 61, 74, 87, 99}));
  EXPECT_FALSE(form->InstProgressBarPanel->Visible());
  EXPECT_TRUE(form->CloseButton->Visible());
  const auto log = ActionLog();
  ASSERT_EQ(log.size(), 9u);
  EXPECT_EQ(log[0], "About to process line: SuccessMsg: step 1");
  EXPECT_EQ(log[7], "About to process line: ");
  EXPECT_EQ(log[8], "step 7");
  EXPECT_EQ(Shown("step 7")->holdMs, 5050);
}

TEST_F(InterpreterTest, EmptyScriptRunsTheEndEntryOnly) {
  RunScript("");
  // With the end entry alone, the bar goes straight to its final position.
  EXPECT_EQ(recorder.barPositions, std::vector<int>{99});
  EXPECT_EQ(ActionLog(), (TLines{"About to process line: ", "Completed satisfactorily"}));
}

std::string FixtureScript(const std::string& name) {
  std::ifstream file(std::string(STOWMASTER_FIXTURES) + "/scripts/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Shared by the Yes and No tests. The two logs together show its table: 1 question, 2 help text, 3
// GoTo: 6, 4 yes branch, 5 GoTo: 7, 6 no branch, 7 blank end entry.
const std::string kQuestionScript = FixtureScript("question.cfg");

TEST_F(InterpreterTest, YesSkipsHelpAndJump) {
  Answer(form->YesButton);
  RunScript(kQuestionScript);
  // Yes goes from entry 1 to entry 4, past the help text and the jump to the no branch. GoTo: 7
  // then passes over the no branch to the end entry.
  EXPECT_EQ(ActionLog(), (TLines{"About to process line: UserConditional: Install extras?",
                                 "Install extras?", "", "Install extras?: Yes",
                                 "About to process line: ShowMessage: yes branch [0]", "yes branch",
                                 "About to process line: GoTo: 7",
                                 "About to process line: ", "Completed satisfactorily"}));
  EXPECT_EQ(Shown("Install extras?")->holdMs, 1050);
  EXPECT_FALSE(form->YesButton->Visible());
  EXPECT_FALSE(form->NoButton->Visible());
}

TEST_F(InterpreterTest, NoLogsTheHelpEntryAndJumps) {
  bool helpShown = false;
  // The help has to be looked at before the click, while the question is still waiting. Its text
  // is the entry that follows the question.
  loop.When([this] { return form->NoButton->Visible(); },
            [&] {
              helpShown = form->HelpPanel->Visible() &&
                          form->HelpLabel->Lines() == TLines{"", "Extras are nice"};
              form->NoButton->Click();
            });
  RunScript(kQuestionScript);
  EXPECT_TRUE(helpShown);
  // No simply goes on to the next entry. The help text in entry 2 is logged as it is passed, and
  // GoTo: 6 in entry 3 leads to the no branch.
  EXPECT_EQ(
      ActionLog(),
      (TLines{"About to process line: UserConditional: Install extras?", "Install extras?", "",
              "Install extras?: No", "About to process line: Extras are nice",
              "About to process line: GoTo: 6", "About to process line: ShowMessage: no branch [0]",
              "no branch", "About to process line: ", "Completed satisfactorily"}));
}

TEST_F(InterpreterTest, AnswerInQuietDisplayShowsTheLastScriptMessageAgain) {
  Answer(form->YesButton);
  // DisplayProgress:Off comes after a statement, so reading the script leaves the display on and
  // Welcome is still shown. The display goes quiet when the run reaches the second entry.
  RunScript(
      "ShowMessage: Welcome [0]\nDisplayProgress:Off\nUserConditional: Go on?\nEndCondition:\n");
  const auto log = ActionLog();
  // The answer puts back the script's message; the unforced answer line is only logged.
  EXPECT_NE(std::find(log.begin(), log.end(), "Go on?: Yes"), log.end());
  ASSERT_GE(recorder.shown.size(), 3u);
  // Second from the end, because the closing message is shown after it.
  EXPECT_EQ(recorder.shown[recorder.shown.size() - 2].text, "Welcome");
  EXPECT_EQ(recorder.shown[recorder.shown.size() - 2].holdMs, 550);
}

// One ShowMessage statement with its expected split into message, help text and pause in seconds.
struct TMessageCase {
  const char* statement;
  const char* shown;
  const char* help;  // null: the help pane is not used
  double pause;
};

TEST_F(InterpreterTest, ShowMessageParts) {
  // The pause counts only at the end of the statement: in the second case it stands before the &&
  // and the help text is dropped. Without a bracket, or with a word in it, the pause is 2; an
  // empty bracket gives 0, and an unclosed one still gives its number.
  const TMessageCase cases[] = {
      {"ShowMessage: Hello && Some help [3]", "Hello", "Some help", 3},
      {"ShowMessage: Hello [3] && Some help", "Hello", nullptr, 3},
      {"ShowMessage:   Plain  ", "Plain", nullptr, 2},
      {"ShowMessage: Quick []", "Quick", nullptr, 0},
      {"ShowMessage: Worded [three]", "Worded", nullptr, 2},
      {"ShowMessage: Open [1.5", "Open", nullptr, 1.5},
      {"ShowMessage: See http://example.com/a && at http://x.org", "See http://example.com/a",
       "at http://x.org", 2},
  };
  for (const auto& [statement, shown, help, pause] : cases) {
    recorder.shown.clear();
    form->HelpLabel->Clear();
    // Two entries are the smallest table with one statement: the statement itself and the blank
    // end entry.
    ScriptRun.StatementCount = 2;
    ScriptRun.Statements[1] = statement;
    ScriptRun.Statements[2] = "";
    DoActions();
    ASSERT_EQ(recorder.shown.size(), 2u) << statement;
    EXPECT_EQ(recorder.shown[0].text, shown) << statement;
    EXPECT_EQ(recorder.shown[0].holdMs, 60) << statement;
    EXPECT_EQ(DisplayRun.LastScriptMessage.find(shown) != std::string::npos, true) << statement;
    // The time between this message and the closing one is the pause, but not less than the 60 ms
    // hold. Quick [] has pause 0, so the gap is 0.06 seconds.
    EXPECT_NEAR(recorder.shown[1].at - recorder.shown[0].at, std::max(pause, 0.06), 0.0021)
        << statement;
    if (help != nullptr)
      EXPECT_EQ(form->HelpLabel->Lines(), (TLines{"", help})) << statement;
    else
      EXPECT_TRUE(form->HelpLabel->Lines().empty()) << statement;
    loop.Advance(6);  // let the final message's hold run out
  }
}

TEST_F(InterpreterTest, ShowErrorMessageFirstStopsTheRun) {
  RunScript("ShowErrorMessage: Broken package [0]\nShowMessage: never [0]\n");
  EXPECT_TRUE(ReceiverRun.InstallFailed);
  // Neither the second statement nor the blank end entry is logged, so the run stops at the error
  // message and goes straight to the failure text.
  EXPECT_EQ(ActionLog(), (TLines{"About to process line: ShowErrorMessage: Broken package [0]",
                                 "Broken package", "Sorry - not completed satisfactorily"}));
  EXPECT_EQ(Shown("Sorry - not completed satisfactorily")->holdMs, 5050);
  EXPECT_TRUE(form->CloseButton->Visible());
}

TEST_F(InterpreterTest, MsgTimeZeroLeavesRoutineMessagesInTheLogOnly) {
  RunScript("MsgTime: 0\nFileConditional: Missing.ini\nEndCondition:\n");
  const std::string path = App() + "Missing.ini";
  // The condition takes three entries: the test in 2, a blank in 3 and GoTo: 5 in 4. A missing
  // file passes through the blank to the jump. EndCondition adds no entry, so 5 is already the end
  // entry.
  EXPECT_EQ(ActionLog(), (TLines{"About to process line: MsgTime: 0",
                                 "Press F1 for details of operations as they occur",
                                 "About to process line: FileConditional: Missing.ini",
                                 "Checking to see if \"" + path + "\" exists", "Not Found: " + path,
                                 "About to process line: ", "About to process line: GoTo: 5",
                                 "About to process line: ", "Completed satisfactorily"}));
  EXPECT_EQ(Shown("Press F1 for details of operations as they occur")->holdMs, 150);
  // Shown gives null for a text that was logged but not displayed.
  EXPECT_EQ(Shown("Not Found: " + path), nullptr);
}

TEST_F(InterpreterTest, RunValueStatements) {
  RunScript(
      "SuccessMsg:   All done  \nFailMsg: Failed\nSuccessTxtFile: ok.txt\n"
      "ErrorTxtFile: bad.txt\nMsgTime: 0.5\nDisplayProgress:Off\n");
  EXPECT_EQ(ScriptRun.SuccessMsg, "All done");
  EXPECT_EQ(ScriptRun.FailMsg, "Failed");
  EXPECT_EQ(ScriptRun.SuccessTxtFile, "ok.txt");
  EXPECT_EQ(ScriptRun.ErrorTxtFile, "bad.txt");
  // Exact comparison works here because 0.5 has an exact binary form.
  EXPECT_EQ(DisplayRun.MsgTime, 0.5);
  EXPECT_FALSE(DisplayRun.DisplayProgress);
  // The closing message is logged although the script has turned the progress display off.
  EXPECT_EQ(ActionLog().back(), "All done");
}

TEST_F(InterpreterTest, DemonstrationQuestionPutsTheProgressTextBack) {
  Answer(form->YesButton);
  // The #: path is not looked up here; the user is asked whether to treat the file as present, and
  // Yes leads into the branch.
  RunScript(
      "ShowMessage: Before [0]\nFileConditional: #:\\ProgramFiles\\Example.tap\n"
      "ShowMessage: present [0]\nEndCondition:\n");
  const std::string question =
      "Do you want to simulate \"#:\\ProgramFiles\\Example.tap\" being present (Y/N)?";
  TLines texts;
  // Leaves out whatever was shown before the script's first message, then collects everything from
  // there on.
  for (const auto& message : recorder.shown)
    if (!texts.empty() || message.text == "Before") texts.push_back(message.text);
  // Before appears twice: once from the script, and again when the answer takes the question off
  // the display.
  EXPECT_EQ(texts, (TLines{"Before", question, "Before", question + ": Yes", "present",
                           "Completed satisfactorily"}));
}

TEST_F(InterpreterTest, FullPackageScriptReadsAndBuilds) {
  PackageFile("Stowmaster.cfg", FixtureScript("full-package.cfg"));
  // The order matters: the table is built from the lines that the read has stored. The script is
  // not run here, so no answers are needed.
  ASSERT_TRUE(ReadScript("Stowmaster.cfg"));
  ASSERT_TRUE(BuildStatementTable());
  EXPECT_EQ(form->Title->Caption(), "Example TAP");
  EXPECT_EQ(form->Width(), 800);
  EXPECT_TRUE(ReceiverRun.TestMode);
  // The T in TProgramFiles is put in by test mode, which this script turns on.
  EXPECT_EQ(ScriptRun.Statements[4], "FileConditional: #:\\TProgramFiles\\Auto Start\\");
  EXPECT_EQ(ScriptRun.StatementCount, 29);
  EXPECT_EQ(ScriptRun.Statements[17], "ShowMessage: No settings file here [0]");
}

// One file layout, the argument looked for in it, and the path the log must name.
struct TFileCase {
  const char* name;
  std::vector<std::string> files;  // "name/" makes a folder
  const char* argument;
  std::string expectedPath;  // after the program folder
  bool found;
};

TEST_F(InterpreterTest, FileConditionalOnLocalPaths) {
  // In the letter case example the file on disk is present.INI, but the log must give the script's
  // spelling. In the Destination example the argument names no folder, yet the file is found in
  // the Destination folder and reported there.
  const TFileCase cases[] = {
      {"file present", {"Present.ini"}, "Present.ini", "Present.ini", true},
      {"file absent", {}, "Absent.ini", "Absent.ini", false},
      {"other letter case", {"present.INI"}, "Present.ini", "Present.ini", true},
      {"Destination folder",
       {"Destination/", "Destination/Here.ini"},
       "Here.ini",
       "Destination\\Here.ini",
       true},
      {"a folder is no file", {"Sub/"}, "Sub", "Sub", false},
  };
  int number = 0;
  for (const auto& [name, files, argument, expected, found] : cases) {
    // A folder of its own for each case, so that a file left by one can't be found by the next.
    const std::string folder = "case-" + std::to_string(++number);
    std::filesystem::create_directories(package->Path() / folder);
    // The trailing slash is needed because the file name is appended directly.
    ReceiverRun.AppDir = package->Path().string() + "/" + folder + "/";
    for (const auto& file : files) {
      if (file.back() == '/')
        std::filesystem::create_directories(package->Path() / folder / file);
      else
        PackageFile(folder + "/" + file, "x");
    }
    // Drops the previous case's lines, so that log[1] and log[2] belong to this one.
    DisplayRun.LogLineCount = 0;
    ScriptRun.StatementCount = 5;
    // The same layout the table builder gives a condition. If the file is found the run goes to
    // entry 4 and logs yes; if not, it passes the blank entry 2 and GoTo: 5 skips the branch.
    ScriptRun.Statements[1] = std::string("FileConditional: ") + argument;
    ScriptRun.Statements[2] = "";
    ScriptRun.Statements[3] = "GoTo: 5";
    ScriptRun.Statements[4] = "ShowMessage: yes [0]";
    ScriptRun.Statements[5] = "";
    DoActions();
    const std::string path = ReceiverRun.AppDir + expected;
    const auto log = Log();
    ASSERT_GE(log.size(), 3u) << name;
    EXPECT_EQ(log[1], "Checking to see if \"" + path + "\" exists") << name;
    EXPECT_EQ(log[2], (found ? "Found " : "Not Found: ") + path) << name;
    EXPECT_EQ(std::find(log.begin(), log.end(), "yes") != log.end(), found) << name;
    loop.Advance(6);
  }
}

TEST_F(InterpreterTest, FolderTestOnADriveLetterPathFindsNothing) {
  ScriptRun.StatementCount = 2;
  // The trailing backslash makes this a test for a folder, not a file.
  ScriptRun.Statements[1] = "FileConditional: C:\\Windows\\";
  ScriptRun.Statements[2] = "";
  DoActions();
  EXPECT_EQ(Log()[2], "Not Found: C:\\Windows\\");
}

TEST_F(InterpreterTest, JumpsGoForwardOnly) {
  // A damaged table must not repeat entries: backward and malformed jumps are not taken.
  const TLines entries = {
      "GoTo: 1", "GoTo: x", "GoTo: 123456", "GoTo: 0006", "ShowMessage: skipped [0]", ""};
  // Entry 1 points at itself, so taking that jump would loop for ever. Entry 4 is the one jump
  // that is taken: 0006 is read as 6 and passes over the message in entry 5.
  ScriptRun.StatementCount = static_cast<int>(entries.size());
  for (std::size_t n = 0; n < entries.size(); ++n) ScriptRun.Statements[n + 1] = entries[n];
  DoActions();
  EXPECT_EQ(Log(),
            (TLines{"About to process line: GoTo: 1", "About to process line: GoTo: x",
                    "About to process line: GoTo: 123456", "About to process line: GoTo: 0006",
                    "About to process line: ", "Completed satisfactorily"}));
}
}  // namespace
