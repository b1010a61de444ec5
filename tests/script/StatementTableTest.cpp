/*
 * Checks how script lines become the numbered statement table that a run steps through. Build
 * stores the lines and builds the table, and the tests then compare ScriptRun.Statements and
 * StatementCount, or the message the recorder caught. Entries count from 1. A conditional takes
 * three of them: the condition, its help text and the jump taken when it does not hold. An empty
 * entry ends the table, and StatementCount includes it.
 */
#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "app/RunState.h"
#include "script/StatementTable.h"

namespace {
using TLines = std::vector<std::string>;

class StatementTableTest : public TScriptTest {};

struct TLayoutCase {
  const char* name;
  TLines lines;
  TLines entries;  // entries 1 to StatementCount, the end entry last
};

TEST_F(StatementTableTest, Layouts) {
  // In "with Else" the condition fills entries 1 to 3 and \A is entry 4. The Else line becomes the
  // jump at 5 that carries the true branch past \B to 7, while the jump at 3 leads to \B at 6.
  // EndCondition and Help lines take no entry of their own. In "two Else lines" the jump at 3 goes
  // to the part after the last Else, and the first Else leaves an empty entry at 5.
  const TLayoutCase cases[] = {
      {"no conditionals", {"MkDir: \\A", "  RmDir: \\B  "}, {"MkDir: \\A", "RmDir: \\B", ""}},
      {"no statements", {}, {""}},
      {"empty lines are skipped", {"", "MkDir: \\A", "   "}, {"MkDir: \\A", ""}},
      {"with Else",
       {"UserConditional: Q?", "MkDir: \\A", "Else:", "MkDir: \\B", "EndCondition:", "MkDir: \\C"},
       {"UserConditional: Q?", "", "GoTo: 6", "MkDir: \\A", "GoTo: 7", "MkDir: \\B", "MkDir: \\C",
        ""}},
      {"without Else",
       {"UserConditional: Q?", "MkDir: \\A", "EndCondition:", "MkDir: \\C"},
       {"UserConditional: Q?", "", "GoTo: 5", "MkDir: \\A", "MkDir: \\C", ""}},
      {"last Help counts, also after Else",
       {"FileConditional: x.ini", "Help:  first ", "MkDir: \\A", "Else:", "Help: second  ",
        "MkDir: \\B", "EndCondition:"},
       {"FileConditional: x.ini", "second", "GoTo: 6", "MkDir: \\A", "GoTo: 7", "MkDir: \\B", ""}},
      {"two Else lines",
       {"UserConditional: Q?", "MkDir: \\A", "Else:", "MkDir: \\B", "Else:", "MkDir: \\C",
        "EndCondition:"},
       {"UserConditional: Q?", "", "GoTo: 8", "MkDir: \\A", "", "MkDir: \\B", "GoTo: 9",
        "MkDir: \\C", ""}},
      {"nested",
       {"UserConditional: A?", "UserConditional: B?", "MkDir: \\X",
        "EndCondition:", "Else:", "MkDir: \\Y", "EndCondition:"},
       {"UserConditional: A?", "", "GoTo: 9", "UserConditional: B?", "", "GoTo: 8", "MkDir: \\X",
        "GoTo: 10", "MkDir: \\Y", ""}},
      {"a statement mentioning Else is left out",
       {"ShowMessage: Or Else", "MkDir: \\A"},
       {"MkDir: \\A", ""}},
  };
  for (const auto& [name, lines, entries] : cases) {
    EXPECT_TRUE(Build(lines)) << name;
    EXPECT_EQ(Entries(), entries) << name;
  }
  // The recorder is not cleared between the cases, so this one check covers all the layouts.
  EXPECT_TRUE(recorder.shown.empty());
}

// The conditionals open one inside the other around a single statement, and all of them close
// after it.
TLines Nested(int levels) {
  TLines lines;
  for (int n = 0; n < levels; ++n) lines.push_back("UserConditional: Level " + std::to_string(n));
  lines.push_back("MkDir: \\Deep");
  for (int n = 0; n < levels; ++n) lines.push_back("EndCondition:");
  return lines;
}

TEST_F(StatementTableTest, TenLevelsOfNestingBuild) {
  ASSERT_TRUE(Build(Nested(10)));
  // Ten conditionals take entries 1 to 30, the innermost starting at 28. The statement is entry 31
  // and the end entry 32, where every jump lands because all the levels close together.
  EXPECT_EQ(ScriptRun.StatementCount, 32);
  EXPECT_EQ(ScriptRun.Statements[28], "UserConditional: Level 9");
  EXPECT_EQ(ScriptRun.Statements[31], "MkDir: \\Deep");
  for (int jump = 3; jump <= 30; jump += 3) EXPECT_EQ(ScriptRun.Statements[jump], "GoTo: 32");
}

// Each failure: its message, forced for 5 seconds, and the result false.
struct TFailureCase {
  const char* name;
  TLines lines;
  const char* message;
  bool countChanges;  // only the unbalanced end sets StatementCount
};

TEST_F(StatementTableTest, Failures) {
  const TFailureCase cases[] = {
      {"eleven levels", Nested(11),
       "> 10 levels of nesting of conditional statements in configuration file", false},
      {"EndCondition without conditional",
       {"MkDir: \\A", "EndCondition:", "MkDir: \\B"},
       "Too many \"EndConditional:\" statements in configuration file",
       false},
      {"conditional left open",
       {"UserConditional: Q?", "MkDir: \\A"},
       "Not enough \"EndConditional:\" statements in configuration file",
       true},
      {"Help outside a conditional",
       {"MkDir: \\A", "Help: text"},
       "\"Help:\" outside a conditional statement in configuration file",
       false},
      {"Else outside a conditional",
       {"Else:", "MkDir: \\A"},
       "\"Else:\" outside a conditional statement in configuration file",
       false},
  };
  // The messages are cleared for each case, so the size check proves that a failure shows exactly
  // one.
  for (const auto& [name, lines, message, countChanges] : cases) {
    recorder.shown.clear();
    EXPECT_FALSE(Build(lines)) << name;
    ASSERT_EQ(recorder.shown.size(), 1u) << name;
    EXPECT_EQ(recorder.shown[0].text, message) << name;
    EXPECT_EQ(recorder.shown[0].holdMs, 5050) << name;
    // Until a build gets as far as setting it, StatementCount still holds the number of lines
    // read. The conditional left open has 2 lines but needs 5 entries with the end entry, so there
    // the two differ.
    EXPECT_EQ(ScriptRun.StatementCount == static_cast<int>(lines.size()), !countChanges) << name;
  }
}

TEST_F(StatementTableTest, StrayHelpAndElseTouchNothing) {
  // The build stops at the stray line. \B after it is never stored, and the rest of the table
  // stays empty up to its capacity.
  EXPECT_FALSE(Build({"MkDir: \\A", "Help: text", "MkDir: \\B"}));
  EXPECT_EQ(ScriptRun.Statements[1], "MkDir: \\A");
  for (int n = 2; n <= kStatementCapacity; ++n) EXPECT_EQ(ScriptRun.Statements[n], "") << n;
}

// Each pair of lines makes three entries, so this fills the table faster than the script grows.
TLines Conditionals(int count) {
  TLines lines;
  for (int n = 0; n < count; ++n) {
    lines.push_back("UserConditional: Q" + std::to_string(n));
    lines.push_back("EndCondition:");
  }
  return lines;
}

// A build that would need entries past the table's end stops instead, with the end entry still
// inside the table.
TEST_F(StatementTableTest, NeverStoresPastTheLastEntry) {
  struct Case {
    const char* name;
    TLines lines;
  };
  // 398 conditionals fill 1194 entries. Five statements bring that to 1199, which would put the
  // end entry at 1200.
  TLines ordinaryAtEnd = Conditionals(398);
  for (int n = 0; n < 5; ++n) ordinaryAtEnd.push_back("MkDir: \\X");
  // Dropping the last EndCondition leaves one conditional open, so the Else lines are inside it
  // and each needs an entry: 1194 and 6 make 1200 before the end entry.
  TLines elseAtEnd = Conditionals(398);
  elseAtEnd.pop_back();
  for (int n = 0; n < 6; ++n) elseAtEnd.push_back("Else:");
  const Case cases[] = {
      {"conditions", Conditionals(400)}, {"ordinary", ordinaryAtEnd}, {"else", elseAtEnd}};
  for (const auto& [name, lines] : cases) {
    recorder.shown.clear();
    EXPECT_FALSE(Build(lines)) << name;
    ASSERT_FALSE(recorder.shown.empty()) << name;
    // Only the last message is compared, so an earlier one does not fail the case.
    EXPECT_EQ(recorder.shown.back().text, "Too many statements in configuration file") << name;
  }
  // 399 conditionals end with the end entry at 1198.
  EXPECT_TRUE(Build(Conditionals(399)));
  EXPECT_EQ(ScriptRun.StatementCount, 1198);
}

TEST_F(StatementTableTest, DemonstrationRewritesReceiverFileTests) {
  // Only the first path starts with "#:", so only that test is turned into a question. Its outer
  // blanks must not end up inside the quotes.
  const TLines lines = {"FileConditional:  #:\\ProgramFiles\\Example.tap ",
                        "EndCondition:", "FileConditional: Example.ini", "EndCondition:"};
  const char* question =
      "UserConditional: Do you want to simulate \"#:\\ProgramFiles\\Example.tap\" being present "
      "(Y/N)?";
  ReceiverRun.CommsMode = CommsMode::Demonstration;
  ASSERT_TRUE(Build(lines));
  EXPECT_EQ(ScriptRun.Statements[1], question);
  // The first conditional fills entries 1 to 3, so the second one starts at 4.
  EXPECT_EQ(ScriptRun.Statements[4], "FileConditional: Example.ini");

  ReceiverRun.CommsMode = CommsMode::Usb;
  ASSERT_TRUE(Build(lines));
  // Outside demonstration mode the line is only trimmed at its ends, and the two blanks after the
  // colon stay.
  EXPECT_EQ(ScriptRun.Statements[1], "FileConditional:  #:\\ProgramFiles\\Example.tap");
}
}  // namespace
