// The real program with --check, as a package author types it: findings on standard error,
// the summary on standard output, the status, and no display needed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ScratchFolder.h"
#include "ZipWriter.h"

// Starts the built stowmaster executable as a child process and compares its exit status and
// output with exact texts or prefixes. RunProgram builds the argument and environment arrays,
// sends the child's output to files, polls until the child ends, then reads those files into a
// TProgramOutcome. The fixture gives each test one folder for that output and another for the
// package. Tests may call RunProgram repeatedly, since each call rebuilds the environment and
// truncates the output files.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Status stays -1 when the child could not start, ran out of time or died from a signal. In the
// first two cases Out and Err stay empty too.
struct TProgramOutcome {
  int Status = -1;
  std::string Out, Err;
};

// Environment of this process without the variables that name a display.
std::vector<std::string> EnvironmentWithoutDisplay() {
  std::vector<std::string> kept;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // The "=" in each prefix limits the match to the exact name, so a variable such as DISPLAY_X
    // stays. Dropping QT_QPA_PLATFORM keeps a platform set for the test run from reaching the
    // child.
    if (text.rfind("DISPLAY=", 0) == 0 || text.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
        text.rfind("QT_QPA_PLATFORM=", 0) == 0)
      continue;
    kept.push_back(text);
  }
  return kept;
}

// The pointers lead into the caller's strings, so texts must outlive them and stay unchanged until
// the spawn. The closing null ends the array for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Runs the program in the folder with its output in files there; a child that does not end
// within 60 s is killed and gives status -1.
TProgramOutcome RunProgram(const ScratchFolder& folder, std::vector<std::string> arguments) {
  const std::string program = STOWMASTER_BINARY_DIR "/bin/stowmaster";
  arguments.insert(arguments.begin(), program);
  auto environment = EnvironmentWithoutDisplay();
  // Pointers are taken only after the program path is inserted, because inserting can move the
  // strings.
  auto argv = Pointers(arguments);
  auto envp = Pointers(environment);
  const std::string out = (folder.Path() / "out.txt").string();
  const std::string err = (folder.Path() / "err.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A read from standard input meets end of file at once instead of waiting on a terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // A file, unlike a pipe, cannot fill up and block the child while the parent only polls.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  TProgramOutcome outcome;
  // posix_spawn returns an error number directly; on failure there is no child to wait for.
  if (spawned != 0) return outcome;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limit) {
      kill(child, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait ends and collects the child.
      waitpid(child, &status, 0);
      return outcome;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // An exit code exists only after a normal exit; a crash becomes -1 and cannot pass for status 1
  // or 2.
  outcome.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.Out = folder.Read("out.txt");
  outcome.Err = folder.Read("err.txt");
  return outcome;
}

class ProgramCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(STOWMASTER_BINARY_DIR "/bin/stowmaster"))
        << "needs the stowmaster executable";
  }
  // Kept apart from the package, so out.txt and err.txt never land among the files being checked.
  ScratchFolder output;
  ScratchFolder package;
};

TEST_F(ProgramCheckTest, FindingsGoToStandardErrorAndTheSummaryToStandardOutput) {
  package.Write("Stowmaster.cfg", "ShowMessage: Hello\r\nCopyFile: Missing.tap to \\A\\\r\n");
  const TProgramOutcome outcome = RunProgram(output, {"--check", "--package", package.Path()});
  // One error is enough for status 1. CopyFile is the script's second line, hence ":2:" in the
  // finding.
  EXPECT_EQ(outcome.Status, 1);
  EXPECT_EQ(outcome.Err, package.Path().string() +
                             "/Stowmaster.cfg:2: error: file \"Missing.tap\" is not in the "
                             "package\n");
  EXPECT_EQ(outcome.Out, "checked 1 script, 2 statement lines: 1 error, 0 warnings\n");
}

TEST_F(ProgramCheckTest, WithoutAPackageFolderTheScriptsFolderIsThePackage) {
  package.Write("Other.cfg", "CopyFile: Example.tap to \\ProgramFiles\\\r\n");
  package.Write("Example.tap", "tap");
  const TProgramOutcome outcome =
      RunProgram(output, {"--check", (package.Path() / "Other.cfg").string()});
  EXPECT_EQ(outcome.Status, 0);
  EXPECT_EQ(outcome.Err, "");
  EXPECT_EQ(outcome.Out, "checked 1 script, 1 statement line: 0 errors, 0 warnings\n");
}

TEST_F(ProgramCheckTest, UsageMistakesAndMissingScriptsGiveStatusTwo) {
  // In order: a folder that does not exist, an existing but empty package, a named script that is
  // absent, and an unknown option.
  const std::vector<std::vector<std::string>> cases = {
      {"--check", "--package", (package.Path() / "nowhere").string()},
      {"--check", "--package", package.Path().string()},
      {"--check", "--package", package.Path().string(), "Absent.cfg"},
      {"--check", "--bogus"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.back());
    const TProgramOutcome outcome = RunProgram(output, arguments);
    EXPECT_EQ(outcome.Status, 2);
    EXPECT_EQ(outcome.Err.rfind("stowmaster: ", 0), 0u) << outcome.Err;
    EXPECT_EQ(outcome.Out, "");
  }
}

// A package archive is checked from a private copy that is gone when the check ends; findings
// name the script as the archive holds it.
TEST_F(ProgramCheckTest, AnArchiveIsCheckedFromACopyThatGoesAndNamedAsInTheArchive) {
  ScratchFolder runtime;
  const char* saved = getenv("XDG_RUNTIME_DIR");
  // Copied because setenv may invalidate the pointer; afterwards saved only tells whether the
  // variable was set.
  const std::string previous = saved != nullptr ? saved : "";
  // RunProgram passes this process's environment on, so the child sees this empty folder and
  // anything left behind shows up.
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  const std::string zip = (package.Path() / "Guide.zip").string();
  WriteZip(zip, {TZipEntry::File("Guide/Stowmaster.cfg",
                                 "ShowMessage: Hello\r\nCopyFile: Missing.tap to \\A\\\r\n"),
                 TZipEntry::File("Guide/Full.cfg", "ShowMessage: Hello\r\nBogus: line\r\n")});
  const struct {
    std::vector<std::string> Arguments;
    // Compared as a prefix, so the second case leaves the wording after "error: " open.
    std::string Err;
  } cases[] = {
      {{"--check", zip},
       zip + ":Guide/Stowmaster.cfg:2: error: file \"Missing.tap\" is not in the package\n"},
      {{"--check", "--package", zip, "Full.cfg"}, zip + ":Guide/Full.cfg:2: error: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arguments.back());
    const TProgramOutcome outcome = RunProgram(output, c.Arguments);
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Err.rfind(c.Err, 0), 0u) << outcome.Err;
    EXPECT_TRUE(fs::is_empty(runtime.Path()));
  }
  WriteZip(zip, {TZipEntry::File("Guide/../Stowmaster.cfg", "ShowMessage: Hello\r\n")});
  const TProgramOutcome refused = RunProgram(output, {"--check", zip});
  EXPECT_EQ(refused.Status, 2);
  EXPECT_EQ(refused.Err, "stowmaster: the package archive " + zip +
                             " is refused: Guide/../Stowmaster.cfg: its name holds \"..\"\n");
  EXPECT_TRUE(fs::is_empty(runtime.Path()));
  // An unset variable is removed again, since restoring it as an empty string would leave it set.
  if (saved != nullptr)
    setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
}

// --demo checks the package before the run starts and shows the findings in the run.
TEST_F(ProgramCheckTest, ADemoRunShowsTheChecksFindingsInItsLog) {
  package.Write("Stowmaster.cfg",
                "Title: Shown\r\nShowMessage: Nothing Else\r\nShowMessage: Hi [0]\r\n");
  const TProgramOutcome outcome =
      RunProgram(output, {"--demo", "--console", "--package", package.Path().string()});
  EXPECT_EQ(outcome.Status, 0) << outcome.Err;
  const std::string log = package.Read("Shown_log.txt");
  // The leading line break proves that the finding starts its own log line.
  EXPECT_NE(log.find("\r\nStowmaster.cfg:2: warning: the run leaves this line out: the statement "
                     "table takes the \"Else\" in it for an Else: line\r\n"),
            std::string::npos)
      << log;
}

}  // namespace
