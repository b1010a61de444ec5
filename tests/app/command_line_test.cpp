/*
 * Runs the handling of the command line inside the test process, with string streams in place of
 * standard output and standard error. A status of -1 means that the program goes on, while 0 and 2
 * are exit statuses. Some results land in the options object and others in state of the whole
 * process, read back through functions such as ProgramPath().
 */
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
  // The first element names its type because the compiler deduces the type of the list from it.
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
  // The folder is reported, but it does not end the preparation as a usage mistake would.
  EXPECT_EQ(outcome.status, -1);
  EXPECT_NE(outcome.err.find("is a folder, not a script"), std::string::npos);
}

TEST(CommandLine, CheckAndDemoAreOptions) {
  ScratchFolder package;
  TProgramOptions options;
  Outcome outcome = Prepare({"--check", "--package", package.Path().string(), "A.cfg"}, options);
  EXPECT_EQ(outcome.status, -1);
  EXPECT_TRUE(options.Check);
  EXPECT_EQ(options.ScriptArgument, "A.cfg");
  TProgramOptions demo;
  outcome = Prepare({"--demo"}, demo);
  EXPECT_EQ(outcome.status, -1);
  EXPECT_TRUE(ProgramDemoMode());
  // Demonstration mode outlives the options object, so it is switched off for the tests that
  // follow.
  SetProgramDemoMode(false);
  outcome = Prepare({"--help"}, demo);
  EXPECT_NE(outcome.out.find("--check"), std::string::npos);
  EXPECT_NE(outcome.out.find("--demo"), std::string::npos);
}
