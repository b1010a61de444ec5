#include <gtest/gtest.h>

#include <sstream>

#include "ScratchFolder.h"
#include "app/Program.h"

namespace {
struct Outcome {
  int status;
  std::string out, err;
};

Outcome Prepare(const std::vector<std::string>& arguments, TProgramOptions& options) {
  std::ostringstream out, err;
  const int status = PrepareProgram(arguments, "/opt/sm/stowmaster", out, err, options);
  return {status, out.str(), err.str()};
}
}  // namespace

TEST(CommandLine, MistakesGiveAMessageTheUsageAndStatusTwo) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--frobnicate"}, {"--package"}, {"--package", "/no/such/dir"},
        {"a.cfg", "b.cfg"}}) {
    TProgramOptions options;
    const Outcome outcome = Prepare(arguments, options);
    EXPECT_EQ(outcome.status, 2) << arguments[0];
    EXPECT_NE(outcome.err.find("stowmaster: "), std::string::npos);
    EXPECT_NE(outcome.err.find("Usage: stowmaster"), std::string::npos);
  }
}

TEST(CommandLine, HelpAndVersionExitAtOnce) {
  TProgramOptions options;
  Outcome outcome = Prepare({"--help"}, options);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.out.find("--package DIR"), std::string::npos);
  TProgramOptions fresh;
  outcome = Prepare({"--version"}, fresh);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out.rfind("stowmaster ", 0), 0u);
}

TEST(CommandLine, PackageFolderTakesThePlaceOfTheProgramFolder) {
  ScratchFolder package;
  TProgramOptions options;
  const Outcome outcome = Prepare({"--package", package.Path().string(), "Other.cfg"}, options);
  EXPECT_EQ(outcome.status, -1);
  EXPECT_EQ(ProgramPath(), (package.Path() / "stowmaster").string());
  EXPECT_EQ(ProgramScriptArgument(), "Other.cfg");
}

TEST(CommandLine, AFolderGivenAsTheScriptIsReported) {
  ScratchFolder folder;
  TProgramOptions options;
  const Outcome outcome = Prepare({folder.Path().string()}, options);
  EXPECT_EQ(outcome.status, -1);
  EXPECT_NE(outcome.err.find("is a folder, not a script"), std::string::npos);
}
