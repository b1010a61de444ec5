/*
 * Checks which script file is picked when a package holds others beside Stowmaster.cfg, and what
 * the choice window shows meanwhile. A test puts its files into the package and, where the window
 * is expected, registers the user's steps on the event loop. It then calls Select, which returns
 * only when the choice has ended, so the steps must be registered before that call. The last test
 * takes the choice through a whole run.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ScriptTestSupport.h"
#include "app/RunState.h"
#include "script/ScriptSelection.h"
#include "ui/MainForm.h"

namespace {
class ScriptSelectionTest : public TScriptTest {
 protected:
  // A user who looks at the offered items and takes the one at this index.
  void ChooseWhenShown(int index) {
    // The choice takes two steps so that the details are read only once the list reports the
    // wanted index. The second step then clicks the button that ends the choice.
    loop.When([this] { return form->CfgSeln->Visible(); },
              [this, index] {
                offered = form->FileSelect->Items();
                form->FileSelect->Choose(index);
              });
    loop.When([this, index] { return form->FileSelect->ItemIndex() == index; },
              [this] {
                details = form->ChosenOptionMemo->Lines();
                form->CfgButton->Click();
              });
  }
  // SelectScriptFile replaces the name it is given, so the result is the chosen file, or empty
  // when there is no other script.
  std::string Select() {
    std::string path = "Stowmaster.cfg";
    SelectScriptFile(path);
    return path;
  }
  std::vector<std::string> offered;
  std::vector<std::string> details;
};

TEST_F(ScriptSelectionTest, NoOtherScript) {
  PackageFile("Stowmaster.cfg", "MkDir: \\A\n");
  std::filesystem::create_directory(package->Path() /
                                    "StowmasterDir.cfg");  // a folder is no script
  EXPECT_EQ(Select(), "");
  EXPECT_FALSE(form->CfgSeln->Visible());
}

TEST_F(ScriptSelectionTest, OneOtherScriptIsTakenWithoutAsking) {
  PackageFile("Stowmaster.cfg", "");
  PackageFile("stowmasterFULL.CFG", "##Summary: Full\n");
  // The file is found although its name differs in case, and it comes back in its own spelling. A
  // single candidate opens no choice and leaves no message or log line.
  EXPECT_EQ(Select(), "stowmasterFULL.CFG");
  EXPECT_TRUE(recorder.shown.empty());
  EXPECT_EQ(DisplayRun.LogLineCount, 0);
}

TEST_F(ScriptSelectionTest, OfferedByFirstCharacterOfTheSummary) {
  PackageFile("Stowmaster1.cfg", "##Summary: full install\n##Details: Everything\n");
  PackageFile("Stowmaster2.cfg", "##Summary:Basic install\n##Details: The TAP only\n");
  PackageFile("Stowmaster3.cfg", "##Summary: all but settings\n");
  PackageFile("Stowmaster4.cfg", "MkDir: \\A\n");  // no summary: offered under its name
  PackageFile("Stowmaster5.cfg", "##Summary: first\n##Summary: bold choice\n");
  ChooseWhenShown(0);

  EXPECT_EQ(Select(), "Stowmaster2.cfg");

  // Capitals sort before small letters, so B and S come before a, b and f. Stowmaster5.cfg appears
  // as "bold choice" because its last summary counts, and the blank after "##Summary:" may be
  // missing.
  EXPECT_EQ(offered, (std::vector<std::string>{"Basic install", "Stowmaster4.cfg",
                                               "all but settings", "bold choice", "full install"}));
  EXPECT_EQ(details, std::vector<std::string>{"The TAP only"});
  EXPECT_FALSE(form->CfgSeln->Visible());
  const auto log = Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "Selected cfg file with summary: Basic install");
  EXPECT_EQ(log[1], " ");
}

TEST_F(ScriptSelectionTest, ASummaryAfterAByteOrderMarkIsRead) {
  // If the mark hid the summary, this file would be offered as "StowmasterA.cfg" and sort after
  // "Plain". Index 0 would then pick the other file.
  PackageFile("StowmasterA.cfg", "\xEF\xBB\xBF##Summary: Marked\r\n");
  PackageFile("StowmasterB.cfg", "##Summary: Plain\r\n");
  ChooseWhenShown(0);
  EXPECT_EQ(Select(), "StowmasterA.cfg");
  EXPECT_EQ(offered, (std::vector<std::string>{"Marked", "Plain"}));
}

TEST_F(ScriptSelectionTest, DetailsFollowTheHighlightedItem) {
  PackageFile("StowmasterA.cfg", "##Summary: A\n##Details: first details\n");
  PackageFile("StowmasterB.cfg", "##Summary: B\n##Details: second details\n");
  PackageFile("StowmasterC.cfg", "##Summary: C\n");
  std::vector<std::vector<std::string>> seen;
  // The steps form a chain in which each waits for the memo text that the step before it brings
  // about. The first records the memo before choosing anything, which shows that the first item is
  // already highlighted when the window opens.
  loop.When([this] { return form->CfgSeln->Visible(); },
            [&] {
              seen.push_back(form->ChosenOptionMemo->Lines());
              form->FileSelect->Choose(1);
            });
  auto memoShows = [this](const std::string& text) {
    const auto& lines = form->ChosenOptionMemo->Lines();
    // The size is tested before front(), which must not be called on an empty list.
    return form->CfgSeln->Visible() && lines.size() == 1 && lines.front() == text;
  };
  loop.When([&] { return memoShows("second details"); }, [&] { form->FileSelect->Choose(2); });
  // A script without details shows one empty line, not an empty list, and the text of the item
  // before it is gone.
  loop.When([&] { return memoShows(""); },
            [&] {
              seen.push_back(form->ChosenOptionMemo->Lines());
              form->CfgButton->Click();
            });
  EXPECT_EQ(Select(), "StowmasterC.cfg");
  EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"first details"}, {""}}));
}

TEST_F(ScriptSelectionTest, TakesTheColoursOfTheProgressPane) {
  form->ProgressLabel1->SetColor(0x123456);
  form->ProgressLabel1->SetFontColor(0x654321);
  PackageFile("StowmasterA.cfg", "");
  PackageFile("StowmasterB.cfg", "");
  // Without summaries both files go by their names, so index 1 is StowmasterB.cfg.
  ChooseWhenShown(1);
  EXPECT_EQ(Select(), "StowmasterB.cfg");
  EXPECT_EQ(form->CfgSeln->Color(), 0x123456u);
  EXPECT_EQ(form->CfgSeln->FontColor(), 0x654321u);
  EXPECT_EQ(form->ChosenOptionMemo->Color(), form->ChosenOptionGroup->Color());
}

TEST_F(ScriptSelectionTest, TwelveScriptsOfferTheFirstTen) {
  // The files run from A to L. Index 9 is J, the last one offered, and K and L are left out.
  for (char c = 'A'; c < 'A' + 12; ++c)
    PackageFile(std::string("Stowmaster") + c + ".cfg", std::string("##Summary: ") + c + "\n");
  ChooseWhenShown(9);
  EXPECT_EQ(Select(), "StowmasterJ.cfg");
  ASSERT_EQ(offered.size(), 10u);
  EXPECT_EQ(offered.back(), "J");
}

TEST_F(ScriptSelectionTest, CloseRequestEndsTheChoiceWithTheHighlightedFile) {
  PackageFile("StowmasterA.cfg", "##Summary: A\n");
  PackageFile("StowmasterB.cfg", "##Summary: B\n");
  // No step clicks the button here, so the close request alone has to end the wait. The window
  // stays open, the abort is noted and the question pane appears, yet the highlighted file is
  // still returned.
  loop.When([this] { return form->CfgSeln->Visible(); },
            [this] {
              form->FileSelect->Choose(1);
              form->Close();
            });
  EXPECT_EQ(Select(), "StowmasterB.cfg");
  EXPECT_TRUE(ScriptRun.AbortAsked);
  EXPECT_TRUE(form->AYS->Visible());
  EXPECT_FALSE(form->Closed());
}

// The whole run: the first script's statements are dropped, the chosen one's are run.
TEST_F(ScriptSelectionTest, ChosenScriptIsRun) {
  PackageFile("StowmasterA.cfg", "##Summary: A\nShowMessage: from A [0]\n");
  PackageFile("StowmasterB.cfg", "##Summary: B\nShowMessage: from B [0]\n");
  ChooseWhenShown(1);
  RunScript("AllowExtraCfg\nShowMessage: from the first [0]\n");
  // The third line has no statement after its colon because it comes from the empty end entry of
  // the table.
  EXPECT_EQ(ActionLog(),
            (std::vector<std::string>{"About to process line: ShowMessage: from B [0]", "from B",
                                      "About to process line: ", "Completed satisfactorily"}));
}
}  // namespace
