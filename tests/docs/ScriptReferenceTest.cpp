// Every example in the package author's reference is a script that runs: each ```cfg block of
// docs/script-reference.md is carried out as a package's Stowmaster.cfg, every question answered
// Yes, and must end with its success message (or, when marked, its failure message).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "app/RunState.h"
#include "script/StatementSyntax.h"
#include "ui/MainForm.h"

namespace {

const char* const kReference = STOWMASTER_SOURCE_DIR "/docs/script-reference.md";
// The line that marks the next block as an example of a run that fails.
const char* const kExpectFailure = "<!-- expect failure -->";

struct TExample {
  int Line = 0;  // of the opening fence
  std::string Script;
  bool ExpectFailure = false;
};

std::string TrimEnd(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

std::vector<TExample> ReadExamples() {
  std::vector<TExample> examples;
  std::ifstream in(kReference);
  std::string line, previous;
  int number = 0;
  TExample* open = nullptr;
  while (std::getline(in, line)) {
    ++number;
    line = TrimEnd(line);
    if (open != nullptr) {
      if (line == "```")
        open = nullptr;
      else
        open->Script += line + "\r\n";
    } else if (line == "```cfg") {
      examples.push_back({number, "", previous == kExpectFailure});
      open = &examples.back();
    }
    if (!line.empty()) previous = line;
  }
  return examples;
}

// The value of the script's last "{key} " line, or the fallback.
std::string Setting(const std::string& script, const std::string& key,
                    const std::string& fallback) {
  std::string value = fallback;
  std::size_t at = 0;
  while ((at = script.find(key, at)) != std::string::npos) {
    if (at == 0 || script[at - 1] == '\n') {
      const std::size_t end = script.find("\r\n", at);
      value = script.substr(at + key.size(), end - at - key.size());
      value.erase(0, value.find_first_not_of(' '));
    }
    at += key.size();
  }
  return value;
}

class ScriptReferenceTest : public TRunTest, public ::testing::WithParamInterface<TExample> {
 protected:
  // Stand-ins for the files the examples name.
  void WritePackageFiles() {
    for (const char* name :
         {"Source/ChannelGuide.tap", "Source/ChannelGuide.ini", "Source/Logos/a.png",
          "Source/Logos/b.png", "Source/TF5800-2008.tfd", "TFDN_USB.exe", "Readme.txt",
          "Troubleshooting.txt", "Logs/Readme.txt"})
      PackageFile(name, std::string("stand-in for ") + name + "\r\n");
    // Two further scripts, so that a script with AllowExtraCfg offers a choice.
    for (const char* kind : {"Plain", "Full"})
      PackageFile(std::string("Stowmaster") + kind + ".cfg",
                  std::string("##Summary: ") + kind + " installation\r\n##Details: " + kind +
                      "\r\nUseDemoMode\r\nTitle: " + kind + "\r\nShowMessage: " + kind + "\r\n");
  }
  // A user who answers every question Yes and confirms every screen at once: each time the
  // button shows, one click, then the next showing is awaited once it has gone.
  void ClickWhenShown(TButton* button) {
    loop.When([button] { return button->Visible(); },
              [this, button] {
                button->Click();
                loop.When([button] { return !button->Visible(); },
                          [this, button] { ClickWhenShown(button); });
              });
  }
  std::string LogText() const {
    std::string text;
    for (const auto& line : Log()) text += line + "\n";
    return text;
  }
};

TEST_P(ScriptReferenceTest, RunsToItsOutcome) {
  const TExample& example = GetParam();
  SCOPED_TRACE("script-reference.md line " + std::to_string(example.Line) + ":\n" + example.Script);
  WritePackageFiles();
  PackageFile("Stowmaster.cfg", example.Script);
  ClickWhenShown(form->YesButton);
  ClickWhenShown(form->ContinueButton);
  ClickWhenShown(form->CfgButton);

  RunInstall();

  const std::string log = LogText();
  EXPECT_EQ(log.find("Error in following configuration file line"), std::string::npos) << log;
  EXPECT_EQ(log.find("Configuration file not found"), std::string::npos) << log;
  EXPECT_TRUE(form->CloseButton->Visible()) << log;
  const std::string expected =
      example.ExpectFailure
          ? Setting(example.Script, "FailMsg:", "Sorry - not completed satisfactorily")
          : Setting(example.Script, "SuccessMsg:", "Completed satisfactorily");
  EXPECT_EQ(DisplayRun.LastMessage, expected) << log;
  EXPECT_EQ(ReceiverRun.InstallFailed, example.ExpectFailure) << log;
  if (example.Script.find("AllowExtraCfg") != std::string::npos) {
    EXPECT_NE(log.find("Selected cfg file with summary: Full installation"), std::string::npos)
        << log;
  }
}

// Shown as the example's place and title, which also names its test in ctest.
void PrintTo(const TExample& example, std::ostream* out) {
  *out << "Line" << example.Line << "_";
  for (char c : Setting(example.Script, "Title:", ""))
    if (std::isalnum(static_cast<unsigned char>(c))) *out << c;
}

INSTANTIATE_TEST_SUITE_P(Reference, ScriptReferenceTest, ::testing::ValuesIn(ReadExamples()));

// The reference must keep its examples; a parse that finds none would pass vacuously.
TEST(ScriptReferenceExamples, AreFoundAndOneIsMarkedAsFailing) {
  const std::vector<TExample> examples = ReadExamples();
  EXPECT_GE(examples.size(), 10u);
  EXPECT_TRUE(std::any_of(examples.begin(), examples.end(),
                          [](const TExample& e) { return e.ExpectFailure; }));
}

// The keywords of the reference's table of every keyword whose kind is a statement: the texts
// in backticks in its first column.
std::vector<std::string> ReferencedStatementKeywords() {
  std::ifstream in(kReference);
  std::vector<std::string> keywords;
  bool inTable = false;
  for (std::string line; std::getline(in, line);) {
    line = TrimEnd(line);
    if (line.rfind("## ", 0) == 0) inTable = line == "## Every keyword and directive";
    if (!inTable || line.rfind("| `", 0) != 0) continue;
    const std::size_t columnEnd = line.find(" | ", 2);
    if (line.find("| statement", columnEnd) == std::string::npos) continue;
    const std::string column = line.substr(0, columnEnd);
    for (std::size_t at = column.find('`'); at != std::string::npos;) {
      const std::size_t end = column.find('`', at + 1);
      keywords.push_back(column.substr(at + 1, end - at - 1));
      at = column.find('`', end + 1);
    }
  }
  return keywords;
}

// A statement the reader takes has its row in the reference, and the reference names no
// statement that the syntax table lacks.
TEST(ScriptReferenceKeywords, MatchTheStatementSyntaxTable) {
  const std::vector<std::string> referenced = ReferencedStatementKeywords();
  ASSERT_GE(referenced.size(), 19u);
  auto begins = [](const std::string& text, std::string_view keyword) {
    return text.compare(0, keyword.size(), keyword) == 0;
  };
  for (const TStatementRow& row : StatementRows()) {
    if (row.Block == TBlockRole::Jump) continue;
    EXPECT_TRUE(std::any_of(referenced.begin(), referenced.end(), [&](const std::string& text) {
      return begins(text, row.Keyword);
    })) << row.Keyword;
  }
  for (const std::string& text : referenced) EXPECT_NE(StatementRowOf(text), nullptr) << text;
}

}  // namespace
