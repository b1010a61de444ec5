/*
 * Checks what reading a script does: directives change the window or the run state at once, while
 * statements are stored in ScriptRun.ScriptLines, counted from 1, for a later run. Read passes
 * script text through a file, and recorder.shown collects the messages a user would see, so a
 * clean read is one that returns true and records nothing. A line that fails the syntax check
 * makes the read return false but does not stop it; binary data or too many statements do.
 * ScriptRun is global and a second read goes on counting, so tests that loop reset StatementCount.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "ScriptTestSupport.h"
#include "app/RunState.h"
#include "script/ScriptReader.h"
#include "ui/MainForm.h"

namespace {
constexpr TColor kOrange = 0x0080FF;  // RGB(255,128,0): red in the lowest byte

class ScriptReaderTest : public TScriptTest {};

// One directive line: its effect on the window and the run state.
struct TDirectiveCase {
  // Also becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores. Kept in it has a meaning too: the line is then expected to be stored as a
  // statement.
  const char* name;
  const char* script;
  std::function<void(TMainForm&)> check;
};

class DirectiveTest : public TScriptTest, public ::testing::WithParamInterface<TDirectiveCase> {};

TEST_P(DirectiveTest, AppliesItsEffectAndStoresNoStatement) {
  // Most directives leave no trace among the statements; the cases marked Kept are stored as well,
  // for the run to carry out.
  const bool stored = std::string(GetParam().name).find("Kept") != std::string::npos;
  EXPECT_TRUE(Read(GetParam().script));
  EXPECT_EQ(ScriptRun.StatementCount, stored ? 1 : 0);
  GetParam().check(*form);
}

// Cases with two lines check that the later directive wins where both set the same control. A
// colour with blanks between its numbers still passes the read but gives black. MsgTime is only
// stored here: the time stays at 2 seconds until the run reaches the statement.
const TDirectiveCase kDirectiveCases[] = {
    {"Background", "Background=RGB(255,128,0)",
     [](TMainForm& f) {
       EXPECT_EQ(f.Color(), kOrange);
       EXPECT_EQ(f.Title->Color(), kOrange);
       // Here the background becomes the label's font colour, not its own colour.
       EXPECT_EQ(f.DemoLabel->FontColor(), kOrange);
       EXPECT_EQ(f.ProgressLabel1->Color(), kOrange);
       EXPECT_EQ(f.HelpLabel->Color(), kOrange);
       EXPECT_EQ(f.Memo->Color(), kOrange);
       EXPECT_EQ(f.memoPanel->Color(), kOrange);
     }},
    {"BackgroundWithBlanksIsBlack", "Background=RGB(0, 128, 255)",
     [](TMainForm& f) { EXPECT_EQ(f.Color(), clBlack); }},
    {"BackgroundComponents", "Background=RGB(0,128,255)",
     [](TMainForm& f) { EXPECT_EQ(f.Color(), 0xFF8000u); }},
    {"TitleText", "TitleText=RGB(255,128,0)",
     [](TMainForm& f) {
       EXPECT_EQ(f.Title->FontColor(), kOrange);
       EXPECT_EQ(f.DemoLabel->FontColor(), kOrange);
     }},
    {"TitleFontSize", "TitleFontSize: 24",
     [](TMainForm& f) { EXPECT_EQ(f.Title->FontSize(), 24); }},
    {"TitleBgd", "TitleBgd=RGB(255,128,0)",
     [](TMainForm& f) {
       EXPECT_EQ(f.Title->Color(), kOrange);
       EXPECT_EQ(f.DemoLabel->Color(), kOrange);
     }},
    {"BackgroundAfterTitleBgd", "TitleBgd=RGB(1,2,3)\nBackground=RGB(255,128,0)",
     [](TMainForm& f) { EXPECT_EQ(f.Title->Color(), kOrange); }},
    {"ProgressText", "ProgressText=RGB(255,128,0)",
     [](TMainForm& f) {
       EXPECT_EQ(f.ProgressLabel1->FontColor(), kOrange);
       EXPECT_EQ(f.HelpLabel->FontColor(), kOrange);
     }},
    {"ProgressBgd", "ProgressBgd=RGB(255,128,0)",
     [](TMainForm& f) {
       EXPECT_EQ(f.ProgressLabel1->Color(), kOrange);
       EXPECT_EQ(f.HelpLabel->Color(), kOrange);
     }},
    {"ProgressFontSize", "ProgressFontSize:16",
     [](TMainForm& f) { EXPECT_EQ(f.ProgressLabel1->FontSize(), 16); }},
    {"HelpFontSize", "HelpFontSize: 9",
     [](TMainForm& f) {
       EXPECT_EQ(f.HelpLabel->FontSize(), 9);
       EXPECT_EQ(f.Memo->FontSize(), 9);
     }},
    {"HelpTextBeforeProgressText", "HelpText=RGB(1,2,3)\nProgressText=RGB(255,128,0)",
     [](TMainForm& f) {
       EXPECT_EQ(f.HelpLabel->FontColor(), kOrange);
       // ProgressText has replaced the colour of HelpLabel but not that of Memo, which keeps
       // RGB(1,2,3). With red in the lowest byte that is 0x030201.
       EXPECT_EQ(f.Memo->FontColor(), 0x030201u);
     }},
    {"HelpBgd", "HelpBgd=RGB(255,128,0)",
     [](TMainForm& f) {
       EXPECT_EQ(f.HelpLabel->Color(), kOrange);
       EXPECT_EQ(f.Memo->Color(), kOrange);
     }},
    {"MessageText", "MessageText=RGB(255,128,0)",
     [](TMainForm& f) {
       EXPECT_EQ(f.Memo->FontColor(), kOrange);
       // MessageText sets Memo alone, where HelpText sets both.
       EXPECT_NE(f.HelpLabel->FontColor(), kOrange);
     }},
    {"MessageBgd", "MessageBgd=RGB(255,128,0)",
     [](TMainForm& f) { EXPECT_EQ(f.Memo->Color(), kOrange); }},
    {"MessageFontSize", "MessageFontSize: 14",
     [](TMainForm& f) { EXPECT_EQ(f.Memo->FontSize(), 14); }},
    {"Width", "Width: 900",
     [](TMainForm& f) {
       EXPECT_EQ(f.Width(), 900);
       // 683 / 2 is cut to 341 by integer division.
       EXPECT_EQ(f.CloseButton->Left(), (900 - 217) / 2);  // the layout followed
     }},
    {"SaveLogKeepsTheBlank", "SaveLog to: /tmp/logs",
     [](TMainForm&) { EXPECT_EQ(ScriptRun.LogFolder, " /tmp/logs"); }},
    {"Title", "Title:   Example TAP  ",
     [](TMainForm& f) {
       EXPECT_EQ(f.Title->Caption(), "Example TAP");
       // Centred with the width that belongs to the new caption.
       EXPECT_EQ(f.Title->Left(), (f.Width() - f.Title->Width()) / 2);
       ASSERT_EQ(DisplayRun.LogLineCount, 1);
       EXPECT_EQ(DisplayRun.LogLines[0], "Title set to \"Example TAP\"");
     }},
    {"UseDemoModeWithMoreLetters", "UseDemoModeNow",
     [](TMainForm& f) {
       // The directive is recognised by its beginning, so further letters don't matter.
       EXPECT_EQ(ReceiverRun.CommsMode, CommsMode::Demonstration);
       EXPECT_TRUE(f.DemoLabel->Visible());
       EXPECT_EQ(f.DemoLabel->Caption(), "!!! In Demo Mode !!!");
     }},
    {"UseTestMode", "UseTestMode",
     [](TMainForm& f) {
       EXPECT_TRUE(ReceiverRun.TestMode);
       EXPECT_TRUE(f.DemoLabel->Visible());
       EXPECT_EQ(f.DemoLabel->Caption(), "TEST MODE");
     }},
    {"AllowExtraCfg", "AllowExtraCfg", [](TMainForm&) { EXPECT_TRUE(ScriptRun.AllowExtraCfg); }},
    {"ExtraCfgHelp", "ExtraCfgHelp:  Pick one  ",
     [](TMainForm& f) { EXPECT_EQ(f.CfgFileHelp->Caption(), "Pick one"); }},
    {"DisplayProgressOffFirstKept", "DisplayProgress:Off",
     [](TMainForm&) {
       // As the first statement it takes effect during the read and is also stored. After another
       // statement it is only stored, as the next test shows.
       EXPECT_FALSE(DisplayRun.DisplayProgress);
       EXPECT_EQ(ScriptRun.ScriptLines[1], "DisplayProgress:Off");
     }},
    {"MsgTimeKept", "MsgTime: 1.5", [](TMainForm&) { EXPECT_EQ(DisplayRun.MsgTime, 2.0); }},
    {"MsgTimeEmptyKept", "MsgTime:", [](TMainForm&) {}},
};

INSTANTIATE_TEST_SUITE_P(Directives, DirectiveTest, ::testing::ValuesIn(kDirectiveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptReaderTest, DisplayProgressOffAfterAStatementKeepsTheDisplay) {
  // MkDir comes first, so turning the display off is left to the run and both lines are stored.
  EXPECT_TRUE(Read("MkDir: \\A\r\nDisplayProgress:Off\r\n"));
  EXPECT_TRUE(DisplayRun.DisplayProgress);
  EXPECT_EQ(ScriptRun.StatementCount, 2);
}

// Lines that fail the syntax check: each gives its message, forced, for 5 seconds, and stays
// stored; a bad directive value leaves its control unchanged.
TEST_F(ScriptReaderTest, LineErrorsAreShownForcedForFiveSecondsEach) {
  DisplayRun.DisplayProgress = false;  // forced messages show in quiet display too
  // Keywords are matched by letter case, so copyfile is unknown. GoTo belongs to the built table
  // and may not be written in a script. CopyFile needs its " to ", even inside a message: this
  // text about CopyFile fails, while "CopyFile goes to the receiver" passes in the next test.
  const std::vector<std::string> bad = {
      "copyfile: a.tap to \\ProgramFiles\\",
      "ShowMessage: read the Help: text",
      "ShowMessage: CopyFile is next",
      "CopyFile: a.tap \\ProgramFiles\\",
      "GoTo: 3",
      "TitleFontSize: 123",
      "Width: 12345",
      "HelpFontSize: +",
      "Just some words",
  };
  std::string script;
  for (const auto& line : bad) script += line + "\r\n";
  const int pointsBefore = form->Title->FontSize();

  EXPECT_FALSE(Read(script));

  // One message for each line, so a bad directive value is not reported a second time by the
  // syntax check.
  ASSERT_EQ(recorder.shown.size(), bad.size());
  for (std::size_t n = 0; n < bad.size(); ++n) {
    EXPECT_EQ(recorder.shown[n].text, "Error in following configuration file line: " + bad[n]);
    EXPECT_EQ(recorder.shown[n].holdMs, 5050);
    if (n > 0) {
      // Messages don't overlap: each is held for its full 5.05 seconds before the next appears.
      EXPECT_NEAR(recorder.shown[n].at - recorder.shown[n - 1].at, 5.05, 0.002);
    }
    // The list counts from 0 and the stored lines from 1.
    EXPECT_EQ(ScriptRun.ScriptLines[n + 1], bad[n]);
  }
  EXPECT_EQ(form->Title->FontSize(), pointsBefore);
  EXPECT_EQ(form->Width(), 700);
}

TEST_F(ScriptReaderTest, LinesThatPass) {
  // Repeating the same keyword in a message is allowed, unlike a different one such as Help: in
  // the list above.
  const std::vector<std::string> good = {
      "ShowMessage: one ShowMessage: two",   "ShowMessage: CopyFile goes to the receiver",
      "CopyFile: a.tap to \\ProgramFiles\\", "DisplayProgress:On",
      "UserConditional: Install?",           "EndCondition:",
  };
  std::string script;
  for (const auto& line : good) script += line + "\n";
  EXPECT_TRUE(Read(script));
  EXPECT_TRUE(recorder.shown.empty());
  EXPECT_EQ(ScriptRun.StatementCount, static_cast<int>(good.size()));
}

TEST_F(ScriptReaderTest, MessageTimeValues) {
  // An empty time passes, but a negative one or one with text after the number does not.
  const std::pair<const char*, bool> cases[] = {
      {"MsgTime: 1.5", true}, {"MsgTime:", true}, {"MsgTime: -1", false}, {"MsgTime: 2 s", false}};
  for (const auto& [line, passes] : cases) {
    recorder.shown.clear();
    // Puts each line into slot 1, where the check below looks for it.
    ScriptRun.StatementCount = 0;
    EXPECT_EQ(Read(line), passes) << line;
    // The line is stored whether or not it passes.
    EXPECT_EQ(ScriptRun.ScriptLines[1], line) << line;
    if (passes) {
      EXPECT_TRUE(recorder.shown.empty()) << line;
    } else {
      ASSERT_EQ(recorder.shown.size(), 1u) << line;  // no second message from the syntax check
      EXPECT_EQ(recorder.shown[0].text,
                std::string("Message time error in following configuration file line: ") + line);
      EXPECT_EQ(recorder.shown[0].holdMs, 5050);
    }
  }
}

TEST_F(ScriptReaderTest, CommentsAndBlanks) {
  EXPECT_TRUE(
      Read("## a comment\r\n\r\n   \t\r\n   MkDir: \\A   ## the folder\r\n##Summary: x\r\n"));
  // Only the MkDir line counts; comment lines and lines of blanks or tabs store nothing.
  EXPECT_EQ(ScriptRun.StatementCount, 1);
  // Leading blanks are removed and the text is cut at ##, but the blanks before the ## stay.
  EXPECT_EQ(ScriptRun.ScriptLines[1], "MkDir: \\A   ");
}

TEST_F(ScriptReaderTest, OverlongLineIsReplacedByTheNextLineUntrimmed) {
  // One character over the limit of 200.
  const std::string tooLong(201, 'x');
  // The replacement keeps its leading blanks, which is why a MkDir line that would otherwise pass
  // fails the syntax check here.
  EXPECT_FALSE(Read(tooLong + "\r\n   MkDir: \\A\r\n"));
  EXPECT_EQ(ScriptRun.StatementCount, 1);
  EXPECT_EQ(ScriptRun.ScriptLines[1], "   MkDir: \\A");
  ASSERT_EQ(recorder.shown.size(), 1u);
  EXPECT_EQ(recorder.shown[0].text, "Error in following configuration file line:    MkDir: \\A");
}

// Editors save a byte-order mark unasked; a script saved with one runs exactly as without it.
TEST_F(ScriptReaderTest, AByteOrderMarkGivesTheSameRunLog) {
  const std::string script =
      "UseDemoMode\r\nTitle: Marked\r\nShowMessage: Hello\r\nMkDir: \\ProgramFiles\\A\r\n";
  auto runLog = [this](const std::string& text) {
    PackageFile("Stowmaster.ini", "[Application Settings]\r\nNoConfigScreens=1\r\n");
    PackageFile("Stowmaster.cfg", text);
    // Goes through the whole install, not just the reader, so a mark that changed any logged step
    // would show up as a difference.
    RunInstall();
    return Log();
  };
  const auto plain = runLog(script);
  // A second run needs a fresh process state.
  TearDown();
  SetUp();
  const auto marked = runLog("\xEF\xBB\xBF" + script);
  EXPECT_EQ(marked, plain);
  EXPECT_TRUE(form->DemoLabel->Visible());
  EXPECT_EQ(form->Title->Caption(), "Marked");
}

TEST_F(ScriptReaderTest, RunOfOverlongLines) {
  const std::string tooLong(300, 'x');
  // 13 characters and 187 more make exactly 200, the longest line that is accepted.
  const std::string exactly200 = "ShowMessage: " + std::string(187, 'y');
  // The first line is replaced by the second, which is too long as well and gives way to the one
  // of 200. The last has no line after it to take its place and is dropped without failing the
  // read.
  EXPECT_TRUE(Read(tooLong + "\n" + tooLong + "\n" + exactly200 + "\nMkDir: \\B\n" + tooLong));
  EXPECT_EQ(ScriptRun.StatementCount, 2);
  EXPECT_EQ(ScriptRun.ScriptLines[1], exactly200);
  EXPECT_EQ(ScriptRun.ScriptLines[2], "MkDir: \\B");
}

// One MkDir line for each number, both ends included, so a test can tell from the text which line
// ended up in which slot.
std::string StatementLines(int from, int to) {
  std::string script;
  for (int n = from; n <= to; ++n) script += "MkDir: \\F" + std::to_string(n) + "\n";
  return script;
}

TEST_F(ScriptReaderTest, CapacityOfAThousandStatements) {
  // Exactly full is still no error.
  EXPECT_TRUE(Read(StatementLines(1, 1000)));
  EXPECT_EQ(ScriptRun.StatementCount, 1000);
  EXPECT_EQ(ScriptRun.ScriptLines[1000], "MkDir: \\F1000");
  EXPECT_TRUE(recorder.shown.empty());
}

// The line past the capacity fails the read with one message, however many lines follow, and
// the stored lines are left as they were: nothing of the script is run.
TEST_F(ScriptReaderTest, StatementLinesPastTheCapacityFailTheRead) {
  // The line is the first that finds no room. After 600 statements from the first file, 400 of the
  // second still fit, so its 401st is named.
  const struct {
    const char* name;
    int first;   // statement lines of the first file
    int second;  // of the chosen one, read after it; 0 for none
    std::string line;
  } cases[] = {
      {"1001 lines", 1001, 0, "MkDir: \\F1001"},
      {"1100 lines", 1100, 0, "MkDir: \\F1001"},
      {"both reads together", 600, 500, "MkDir: \\F401"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptRun.StatementCount = 0;
    recorder.shown.clear();
    const bool read = Read(StatementLines(1, c.first) + "Title: After\n");
    if (c.second > 0) {
      // The first file has to pass, so that the single message recorded can come only from the
      // second read.
      ASSERT_TRUE(read);
      EXPECT_FALSE(Read(StatementLines(1, c.second), "StowmasterMore.cfg"));
    } else {
      EXPECT_FALSE(read);
    }
    EXPECT_EQ(ScriptRun.StatementCount, 1000);
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0].text,
              "More than 1000 statement lines in configuration file: " + c.line);
    EXPECT_EQ(recorder.shown[0].holdMs, 5050);
    // With two files the first was read to its end, so its title was rightly applied and proves
    // nothing.
    if (c.second == 0) {
      EXPECT_NE(form->Title->Caption(), "After");  // reading stopped there
    }
  }
}

TEST_F(ScriptReaderTest, TestModeRewritesOnlyTheStatementsAfterIt) {
  // Fails only because of the last line, which lacks the " to " and is there to show the text of
  // the message.
  EXPECT_FALSE(
      Read("CopyFile: a.tap to #:\\ProgramFiles\\\n"
           "UseTestMode\n"
           "CopyFile: a.tap to #:\\ProgramFiles\\\n"
           "CopyFile: a.tap to \\ProgramFiles\\\n"
           "MkDir: #:/ProgramFiles/Sub\n"
           "CopyFile: a.tap #:\\ProgramFiles\\\n"));
  EXPECT_EQ(ScriptRun.ScriptLines[1], "CopyFile: a.tap to #:\\ProgramFiles\\");
  // A T goes in before ProgramFiles, but only in lines after UseTestMode and in paths that start
  // with #:. The first and third lines therefore stay as they are, and either kind of slash is
  // accepted.
  EXPECT_EQ(ScriptRun.ScriptLines[2], "CopyFile: a.tap to #:\\TProgramFiles\\");
  EXPECT_EQ(ScriptRun.ScriptLines[3], "CopyFile: a.tap to \\ProgramFiles\\");
  EXPECT_EQ(ScriptRun.ScriptLines[4], "MkDir: #:/TProgramFiles/Sub");
  ASSERT_EQ(recorder.shown.size(), 1u);  // the message shows the rewritten line
  EXPECT_EQ(recorder.shown[0].text,
            "Error in following configuration file line: CopyFile: a.tap #:\\TProgramFiles\\");
}

TEST_F(ScriptReaderTest, SecondReadGoesOnCounting) {
  ASSERT_TRUE(Read("UseTestMode\nMkDir: \\A\nMkDir: \\B\nMkDir: \\C\n", "Stowmaster.cfg"));
  ASSERT_TRUE(
      Read("Title: Second\nMkDir: #:\\ProgramFiles\\D\nMkDir: \\E\n", "StowmasterFull.cfg"));
  // The second read starts at slot 4 and blanks slots 1 to 3, so the statements of the first file
  // are gone while the count includes them. What its directives set, such as test mode, remains.
  EXPECT_EQ(ScriptRun.StatementCount, 5);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(ScriptRun.ScriptLines[n], "") << n;
  EXPECT_EQ(ScriptRun.ScriptLines[4], "MkDir: #:\\TProgramFiles\\D");  // test mode stayed on
  EXPECT_EQ(ScriptRun.ScriptLines[5], "MkDir: \\E");
  EXPECT_EQ(form->Title->Caption(), "Second");
}

TEST_F(ScriptReaderTest, MissingFileAndFolder) {
  // The message must come up in quiet display as well.
  DisplayRun.DisplayProgress = false;
  // A folder with a script's name, to show that existing is not enough.
  std::filesystem::create_directory(package->Path() / "Folder.cfg");
  for (const char* path : {"Absent.cfg", "Folder.cfg", "C:\\Stowmaster.cfg", ""}) {
    recorder.shown.clear();
    EXPECT_FALSE(ReadScript(path)) << path;
    ASSERT_EQ(recorder.shown.size(), 1u) << path;
    EXPECT_EQ(recorder.shown[0].text, "Configuration file not found");
    EXPECT_EQ(recorder.shown[0].holdMs, 5050);
  }
}

TEST_F(ScriptReaderTest, FileFoundInOtherLetterCase) {
  // The file exists only under its capital-letter name.
  PackageFile("STOWMASTER.CFG", "MkDir: \\A\n");
  EXPECT_TRUE(ReadScript("Stowmaster.cfg"));
  EXPECT_EQ(ScriptRun.StatementCount, 1);
}

TEST_F(ScriptReaderTest, LineEndsOfEveryKind) {
  // The last line has no line end in any of the three rounds and must be stored all the same.
  for (const std::string end : {"\r\n", "\n", "\r"}) {
    ScriptRun.StatementCount = 0;
    EXPECT_TRUE(Read("MkDir: \\X" + end + "MkDir: \\Y" + end + "MkDir: \\Z")) << end.size();
    ASSERT_EQ(ScriptRun.StatementCount, 3);
    EXPECT_EQ(ScriptRun.ScriptLines[2], "MkDir: \\Y");
    EXPECT_EQ(ScriptRun.ScriptLines[3], "MkDir: \\Z");
  }
}

// A file with a control byte is no script: refused with one message naming the file and the
// first such line, before any of its lines is applied.
TEST_F(ScriptReaderTest, BinaryFilesAreRefusedBeforeAnyLineIsApplied) {
  // Ctrl-Z is accepted only as the end of the text, with nothing but line ends after it. TAB, form
  // feed and bytes above 0x7F count as text. The NUL case gives its length, since the literal
  // would otherwise end at the NUL.
  const struct {
    const char* name;
    std::string text;
    int line;  // 0: read as a script
  } cases[] = {
      {"NUL in a title", std::string("Title: A\0B\nMkDir: \\A\n", 20), 1},
      {"escape in line 3", "Title: T\nMkDir: \\A\r\nShowMessage: \x1B[2J\n", 3},
      {"DEL", "Title: T\nMkDir: \\A\x7F\n", 2},
      {"Ctrl-Z before more text", "Title: T\n\x1A\nMkDir: \\A\n", 2},
      {"final Ctrl-Z", "Title: T\r\nMkDir: \\A\r\n\x1A", 0},
      {"final Ctrl-Z and line ends", "Title: T\nMkDir: \\A\x1A\r\n\r\n", 0},
      {"TAB, FF and 8-bit text", "Title: T\xE9l\xE9\n\fMkDir:\t\\A\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptRun.StatementCount = 0;
    recorder.shown.clear();
    form->Title->SetCaption("Before");
    const bool read = Read(c.text, "Odd.cfg");
    if (c.line == 0) {
      EXPECT_TRUE(read);
      // The accepted texts each hold one title and one statement.
      EXPECT_EQ(ScriptRun.StatementCount, 1);
      EXPECT_TRUE(recorder.shown.empty());
      continue;
    }
    EXPECT_FALSE(read);
    EXPECT_EQ(ScriptRun.StatementCount, 0);
    EXPECT_EQ(form->Title->Caption(), "Before");
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0].text,
              "Binary data in line " + std::to_string(c.line) + " of configuration file: Odd.cfg");
    EXPECT_EQ(recorder.shown[0].holdMs, 5050);
  }
}

TEST_F(ScriptReaderTest, EmptyFile) {
  // An empty file is a valid script with nothing to do, not a missing one.
  EXPECT_TRUE(Read(""));
  EXPECT_EQ(ScriptRun.StatementCount, 0);
}

TEST_F(ScriptReaderTest, LinesOfSeveralMegabytes) {
  const std::string huge(6 << 20, 'x');
  const std::string padded = std::string(3 << 20, ' ') + "MkDir: \\A";
  // Each line of 6 MiB gives way to the short statement after it, so the read succeeds with those
  // two.
  EXPECT_TRUE(Read(huge + "\nMkDir: \\B\n" + huge + "\nMkDir: \\C\n"));
  EXPECT_EQ(ScriptRun.StatementCount, 2);
  EXPECT_EQ(ScriptRun.ScriptLines[1], "MkDir: \\B");
  EXPECT_EQ(ScriptRun.ScriptLines[2], "MkDir: \\C");
  // An overlong line's replacement is taken untrimmed, and the read fails on it without
  // hanging; its error message holds the whole line.
  PackageFile("Big.cfg", huge + "\n" + padded + "\n");
  EXPECT_FALSE(ReadScript("Big.cfg"));
}

// 64 KiB of random bytes once showed an error screen per line for half an hour.
TEST_F(ScriptReaderTest, RandomBytesAreRefusedWithOneMessage) {
  // A fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string bytes(64 * 1024, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  EXPECT_FALSE(Read(bytes));
  // The check for control bytes refuses the file as a whole, so there is one message however many
  // lines the bytes happen to form.
  EXPECT_EQ(recorder.shown.size(), 1u);
  EXPECT_EQ(ScriptRun.StatementCount, 0);
}
}  // namespace
