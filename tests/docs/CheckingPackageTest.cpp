// The reference's section "Checking a package" says what the check does: its example prints what
// the check prints, its table lists every finding the check has, and the reference's example
// scripts, which run, pass the check without a finding.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "check/CheckFindings.h"
#include "check/PackageCheck.h"

namespace {

const char* const kReference = STOWMASTER_SOURCE_DIR "/docs/script-reference.md";

std::vector<std::string> ReferenceLines() {
  std::ifstream in(kReference);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fenced blocks of the given language, from the line that starts a section on.
std::vector<std::string> Blocks(const std::string& fence, const std::string& from = {}) {
  const auto lines = ReferenceLines();
  auto at = from.empty() ? lines.begin() : std::find(lines.begin(), lines.end(), from);
  std::vector<std::string> blocks;
  std::string* open = nullptr;
  for (; at != lines.end(); ++at) {
    if (open != nullptr && *at == "```") {
      open = nullptr;
    } else if (open != nullptr) {
      *open += *at + "\n";
    } else if (*at == fence) {
      blocks.emplace_back();
      open = &blocks.back();
    }
  }
  return blocks;
}

std::string WithCrLf(const std::string& text) {
  return std::regex_replace(text, std::regex("\n"), "\r\n");
}

// Runs the check in the package folder, so that the script is named as the reference names it.
int CheckIn(const ScratchFolder& package, std::string& printed) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(package.Path());
  std::ostringstream out, err;
  const int status = CheckPackage("", "", out, err);
  std::filesystem::current_path(previous);
  printed = err.str() + out.str();
  return status;
}

TEST(CheckingPackage, TheExamplePrintsWhatTheCheckPrints) {
  const auto blocks = Blocks("```text", "## Checking a package");
  ASSERT_EQ(blocks.size(), 2u);
  ScratchFolder package;
  package.Write("Source/ChannelGuide.tap", "tap");
  package.Write("Stowmaster.cfg", WithCrLf(blocks[0]));
  std::string printed;
  EXPECT_EQ(CheckIn(package, printed), 1);
  EXPECT_EQ(printed, blocks[1]);
}

TEST(CheckingPackage, TheTableListsEveryFinding) {
  std::string reference;
  for (const std::string& line : ReferenceLines()) reference += line + "\n";
  for (const TFindingRule& rule : FindingRules()) {
    if (rule.Kind == TFindingKind::RunMessage) continue;
    // The reference writes the details by name: {n}, {path}, {0xNN}.
    std::string pattern = std::regex_replace(rule.Text, std::regex(R"([.()*?\\])"), "\\$&");
    pattern = std::regex_replace(pattern, std::regex(R"(\{[12]\})"), "\\{[^}]+\\}");
    const char* kind = rule.Severity == TSeverity::Error ? "error" : "warning";
    EXPECT_TRUE(std::regex_search(
        reference, std::regex("\\| " + std::string(kind) + " \\| " + pattern + " \\|")))
        << rule.Text;
  }
}

TEST(CheckingPackage, TheReferenceExamplesPassTheCheck) {
  const auto examples = Blocks("```cfg");
  ASSERT_FALSE(examples.empty());
  for (const std::string& example : examples) {
    SCOPED_TRACE(example);
    ScratchFolder package;
    for (const char* name :
         {"Source/ChannelGuide.tap", "Source/ChannelGuide.ini", "Source/Logos/a.png",
          "TFDN_USB.exe", "Readme.txt", "Troubleshooting.txt", "Logs/Readme.txt"})
      package.Write(name, "stand-in");
    // Firmware begins with the bytes 00 08; the rest of the stand-in is plain text.
    package.Write("Source/TF5800-2008.tfd",
                  std::string("\x00\x08\x00\x00\x99\x99", 6) + "stand-in");
    package.Write("Stowmaster.cfg", WithCrLf(example));
    std::string printed;
    EXPECT_EQ(CheckIn(package, printed), 0) << printed;
    EXPECT_NE(printed.find(": 0 errors, 0 warnings"), std::string::npos) << printed;
  }
}

}  // namespace
