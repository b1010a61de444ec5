/*
 * Runs PrepareProgram on argument lists and checks its status, its two output streams, and the
 * options and program-wide settings it leaves. Status -1 means that the program goes on to start,
 * 0 that help or version was all that was asked, and 2 that the command line was refused. The
 * archive and the demo mode outlive a call, so the tests that set them put them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "ScratchFolder.h"
#include "app/ArchivePackage.h"
#include "app/MenuStart.h"
#include "app/Program.h"

namespace {
struct Outcome {
  int status;
  std::string out, err;
};

Outcome Prepare(const std::vector<std::string>& arguments, TProgramOptions& options) {
  std::ostringstream out, err;
  // The fixed program path lets a test tell the program's own folder from a package's.
  const int status = PrepareProgram(arguments, "/opt/sm/stowmaster", out, err, options);
  return {status, out.str(), err.str()};
}
}  // namespace

// Each mistake: getopt's wording under the name "stowmaster", the hint to --help, status 2, and
// nothing on standard output.
TEST(CommandLine, MistakesTakeGetoptsWordingAndStatusTwo) {
  ScratchFolder one, two;
  const std::string a = one.Path().string(), b = two.Path().string();
  // Long options may be shortened while they stay unique: "--pack" fits only "--package", and the
  // message spells it out, while "--c" fits two options. In "-hx" the bad letter wins over the
  // help asked for before it. The two folders given to "--package" must differ here, since the
  // same one twice is accepted.
  const struct {
    std::vector<std::string> Arguments;
    std::string Message;
  } cases[] = {
      {{"--x"}, "unrecognized option '--x'"},
      {{"--console", "--frob=1"}, "unrecognized option '--frob=1'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"--console", "-hx"}, "invalid option -- 'x'"},
      {{"--package"}, "option '--package' requires an argument"},
      {{"--pack"}, "option '--package' requires an argument"},
      {{"--console=yes"}, "option '--console' doesn't allow an argument"},
      {{"--c"}, "option '--c' is ambiguous; possibilities: '--console' '--check'"},
      {{"--package", a, "--package=" + b}, "option '--package' given twice"},
      {{"a.cfg", "b.cfg"}, "only one script may be given, not also b.cfg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arguments.back());
    // Fresh for each case, so that nothing an earlier case set can hide a difference.
    TProgramOptions options;
    const Outcome outcome = Prepare(c.Arguments, options);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err,
              "stowmaster: " + c.Message + "\nTry 'stowmaster --help' for more information.\n");
    EXPECT_EQ(outcome.out, "");
  }
}

TEST(CommandLine, OptionsTakeTheirGnuForms) {
  ScratchFolder package;
  const std::string folder = package.Path().string();
  // The loop takes its element type from the first list, which is why only that one spells it out.
  // The cases cover a value apart or after "=", a shortened name, options after the script, the
  // same folder twice, and "--" before the script.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--package", folder, "A.cfg"},
        {"--package=" + folder, "A.cfg"},
        {"A.cfg", "--pack", folder},
        {"--package", folder, "--package", folder, "A.cfg"},
        {"--package", folder, "--", "A.cfg"}}) {
    SCOPED_TRACE(arguments.front());
    TProgramOptions options;
    EXPECT_EQ(Prepare(arguments, options).status, -1);
    EXPECT_EQ(options.PackageFolder, folder);
    EXPECT_EQ(options.ScriptArgument, "A.cfg");
  }
  // "--" lets a script's name begin with a dash.
  TProgramOptions dashed;
  EXPECT_EQ(Prepare({"--", "-odd.cfg"}, dashed).status, -1);
  EXPECT_EQ(dashed.ScriptArgument, "-odd.cfg");
  // The desktop entry's "--package=%f" without a file: the program's own folder.
  TProgramOptions empty;
  EXPECT_EQ(Prepare({"--package="}, empty).status, -1);
  // An empty value names no folder, so the path is the one Prepare passed in.
  EXPECT_EQ(ProgramPath(), "/opt/sm/stowmaster");
}

TEST(CommandLine, HelpAndVersionExitAtOnce) {
  TProgramOptions options;
  Outcome outcome = Prepare({"--help"}, options);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_NE(outcome.out.find("--package DIR"), std::string::npos);
  TProgramOptions fresh;
  outcome = Prepare({"--version"}, fresh);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  // rfind from position 0 can match only at the very start, which leaves the version number after
  // it open.
  EXPECT_EQ(outcome.out.rfind("stowmaster ", 0), 0u);
}

TEST(CommandLine, PackageFolderTakesThePlaceOfTheProgramFolder) {
  ScratchFolder package;
  TProgramOptions options;
  const Outcome outcome = Prepare({"--package", package.Path().string(), "Other.cfg"}, options);
  EXPECT_EQ(outcome.status, -1);
  // Only the folder changes; the path still ends in the program's file name.
  EXPECT_EQ(ProgramPath(), (package.Path() / "stowmaster").string());
  EXPECT_EQ(ProgramScriptArgument(), "Other.cfg");
}

TEST(CommandLine, AFolderGivenAsTheScriptIsReported) {
  ScratchFolder folder;
  TProgramOptions options;
  const Outcome outcome = Prepare({folder.Path().string()}, options);
  // Unlike a mistake in the options, this is reported on the error stream while the start goes on.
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
  // Demo mode belongs to the whole program; left on, it would carry over into later tests.
  SetProgramDemoMode(false);
  outcome = Prepare({"--help"}, demo);
  EXPECT_NE(outcome.out.find("--check"), std::string::npos);
  EXPECT_NE(outcome.out.find("--demo"), std::string::npos);
}

// A .zip names the package, as --package FILE.zip or as the operand (any letter case), with a
// script after it naming one inside; a name that is no regular file is still a script's.
TEST(CommandLine, AnArchiveNamesThePackageAndAScriptAfterItNamesOneInIt) {
  // Two bytes are enough for a file here, as nothing in this test unpacks it.
  ScratchFolder scratch;
  const std::string zip = scratch.Write("Pkg.zip", "PK").string();
  const std::string upper = scratch.Write("OTHER.ZIP", "PK").string();
  // A folder with an archive's ending shows that the name alone does not decide: like the missing
  // file, it is passed on as the script.
  std::filesystem::create_directories(scratch.Path() / "Folder.zip");
  const std::string folder = (scratch.Path() / "Folder.zip").string();
  const struct {
    std::vector<std::string> Arguments;
    std::string Archive, Script;
  } cases[] = {
      {{zip}, zip, ""},
      {{upper, "Full.cfg"}, upper, "Full.cfg"},
      {{"--package", zip, "Full.cfg"}, zip, "Full.cfg"},
      {{"--package=" + zip}, zip, ""},
      {{"--demo", zip, "--console"}, zip, ""},
      {{(scratch.Path() / "missing.zip").string()}, "", (scratch.Path() / "missing.zip").string()},
      {{folder}, "", folder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arguments.front());
    TProgramOptions options;
    EXPECT_EQ(Prepare(c.Arguments, options).status, -1);
    EXPECT_EQ(options.PackageArchive, c.Archive);
    // Stays empty even when the archive came through "--package", so an archive is never also
    // taken for a folder.
    EXPECT_EQ(options.PackageFolder, "");
    EXPECT_EQ(options.ScriptArgument, c.Script);
    EXPECT_EQ(ProgramArchive(), c.Archive);
  }
  // The archive's real path is the package's identity; it is unpacked only once claimed.
  TProgramOptions options;
  // The extra "." spells the same file differently, so the identity matches only if the path is
  // resolved. The program path stays the program's own because nothing is unpacked yet.
  EXPECT_EQ(Prepare({(scratch.Path() / "." / "Pkg.zip").string()}, options).status, -1);
  EXPECT_EQ(ProgramArchiveIdentity(), std::filesystem::canonical(zip).string());
  EXPECT_EQ(ProgramPath(), "/opt/sm/stowmaster");

  // An operand archive clashes with "--package" whether that names a folder or another archive. In
  // the last case the archive uses up the first operand and a.cfg is the script, so b.cfg is the
  // one too many.
  const struct {
    std::vector<std::string> Arguments;
    std::string Message;
  } mistakes[] = {
      {{"--package", scratch.Path().string(), zip},
       "a package archive (" + zip + ") and '--package' are not given together"},
      {{"--package", upper, zip},
       "a package archive (" + zip + ") and '--package' are not given together"},
      {{zip, "a.cfg", "b.cfg"}, "only one script may be given, not also b.cfg"},
  };
  for (const auto& c : mistakes) {
    TProgramOptions refused;
    const Outcome outcome = Prepare(c.Arguments, refused);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err,
              "stowmaster: " + c.Message + "\nTry 'stowmaster --help' for more information.\n");
  }
  // The archive is program-wide too and would otherwise still be set for the next test.
  SetProgramArchive("");
}

TEST(CommandLine, APackageChosenInTheFileDialogIsAnArchiveOrTheScriptsFolder) {
  // No file is created at these paths, so the choice rests on the ending, in any letter case. A
  // script stands for its folder, and the program path becomes that folder with "stowmaster"
  // added.
  UseChosenPackage("/home/u/Downloads/Channel Guide.ZIP");
  EXPECT_EQ(ProgramArchive(), "/home/u/Downloads/Channel Guide.ZIP");
  // Cleared in between, so that an archive seen after the second choice could only come from that
  // choice.
  SetProgramArchive("");
  UseChosenPackage("/home/u/Packages/Guide/stowmaster.cfg");
  EXPECT_EQ(ProgramArchive(), "");
  EXPECT_EQ(ProgramPath(), "/home/u/Packages/Guide/stowmaster");
}
