// The package check on small packages: each fixture script holds one fault and gives exactly
// the lines the check prints for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "check/PackageCheck.h"

namespace fs = std::filesystem;

namespace {

// The build supplies the source folder as a string literal, which the compiler joins with the
// literal beside it.
const std::string kFixtures = STOWMASTER_SOURCE_DIR "/tests/check/fixtures/";

std::string ReadFile(const fs::path& path) {
  // Binary mode keeps line ends and control bytes as they are, which several fixtures depend on. A
  // file that cannot be opened gives an empty string and no error, so a misspelt fixture name
  // shows up as missing findings.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A line end at the close of the text adds no empty last line, and empty text gives an empty
  // list, which is what a check without findings is compared with.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The tests expect status 0 when there are no findings or warnings alone, 1 when at least one
// finding is an error, and 2 when the check could not be made at all, as with a script that is
// absent.
struct TCheckOutcome {
  int Status = -1;
  std::vector<std::string> Findings;  // standard error, with the package folder as "{pkg}"
  std::string Summary;
};

class PackageCheckTest : public ::testing::Test {
 protected:
  // A package of two files beside the script: the file to install and the firmware program.
  void SetUp() override {
    package.Write("Example.tap", "tap");
    package.Write("TFDN_USB.exe", "program");
  }

  // With no script named, the check starts from the package's Stowmaster.cfg.
  TCheckOutcome Check(const std::string& script = {}) { return CheckIn(package, script); }

  // Takes the folder as an argument, so that tests which build a package of their own share the
  // same handling of the output.
  static TCheckOutcome CheckIn(const ScratchFolder& folderOfPackage,
                               const std::string& script = {}) {
    std::ostringstream out, err;
    TCheckOutcome outcome;
    outcome.Status = CheckPackage(folderOfPackage.Path().string(), script, out, err);
    std::string text = err.str();
    const std::string folder = folderOfPackage.Path().string();
    // Scratch folders have changing names, so each occurrence is replaced by a fixed mark that the
    // expected lines can hold. The search starts again from the front every time and ends because
    // the mark does not contain the folder's path. The path must not be empty, as an empty text is
    // found at every position.
    for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder))
      text.replace(at, folder.size(), "{pkg}");
    outcome.Findings = Lines(text);
    outcome.Summary = out.str();
    return outcome;
  }

  ScratchFolder package;
};

// One fixture script with the lines expected for it, in the order of printing.
struct TFaultCase {
  const char* Fixture;
  std::vector<std::string> Printed;
  int Status;
  // The default lets a row leave this out when the two standard files are enough.
  std::vector<std::pair<std::string, std::string>> Files = {};  // more files of the package
};

// The files a wildcard finds more than 50 of.
std::vector<std::pair<std::string, std::string>> FiftyOneTaps() {
  std::vector<std::pair<std::string, std::string>> files;
  // Numbers 0 to 50 make 51 files, the smallest count that passes the limit of 50.
  for (int n = 0; n < 51; ++n) files.emplace_back("Many/T" + std::to_string(n) + ".tap", "tap");
  return files;
}

const std::vector<TFaultCase>& FaultCases() {
  // The first part has 15 characters, the folder name 68 and the last part 12, which makes 95, one
  // more than the receiver takes. The fixture receiver-path-of-94.cfg stays on the limit and
  // expects no finding.
  const std::string ninetyFive = "\\TProgramFiles\\" + std::string(68, 'd') + "\\Example.tap";
  // The table is built on the first call and then kept, so the returned reference stays valid. A
  // row has status 1 as soon as one of its lines is an error, and warnings alone leave it at 0.
  // Where a finding has a second number after the line, that is the column, counted from 1. The
  // firmware row gives its byte string an explicit length, because its first byte is a NUL that
  // would otherwise end the text at once.
  static const std::vector<TFaultCase> cases = {
      {"two-keywords.cfg",
       {"{pkg}/Stowmaster.cfg:2: error: Error in following configuration file line: "
        "ShowMessage: Read the Help: pane"},
       1},
      {"message-time.cfg",
       {"{pkg}/Stowmaster.cfg:1: error: Message time error in following configuration file "
        "line: MsgTime: 2s"},
       1},
      {"goto-line.cfg",
       {"{pkg}/Stowmaster.cfg:2: error: Error in following configuration file line: GoTo: 1"},
       1},
      {"long-statement.cfg",
       {"{pkg}/Stowmaster.cfg:2: error: line of 203 characters is longer than 200; the run "
        "drops it"},
       1},
      {"long-details.cfg",
       {"{pkg}/Stowmaster.cfg:2: warning: comment line of 201 characters is longer than 200; "
        "the run drops it"},
       0},
      {"indented-after-long.cfg",
       {"{pkg}/Stowmaster.cfg:1: warning: comment line of 213 characters is longer than 200; "
        "the run drops it",
        "{pkg}/Stowmaster.cfg:2: error: line after an overlong line is taken with its leading "
        "blanks; remove them",
        "{pkg}/Stowmaster.cfg:2: error: Error in following configuration file line:    MkDir: "
        "\\ProgramFiles\\Sub"},
       1},
      {"left-open.cfg",
       {"{pkg}/Stowmaster.cfg:1: error: Not enough \"EndConditional:\" statements in "
        "configuration file; the statement is spelt \"EndCondition:\""},
       1},
      {"closed-twice.cfg",
       {"{pkg}/Stowmaster.cfg:4: error: Too many \"EndConditional:\" statements in "
        "configuration file; the statement is spelt \"EndCondition:\""},
       1},
      {"missing-source.cfg",
       {"{pkg}/Stowmaster.cfg:1: error: file \"Missing.tap\" is not in the package"},
       1},
      {"guarded-source.cfg",
       {"{pkg}/Stowmaster.cfg:2: warning: file \"Optional.tap\" is not in the package; a "
        "FileConditional: on it guards this line"},
       0},
      {"no-wildcard-match.cfg",
       {"{pkg}/Stowmaster.cfg:2: error: no file of the package matches \"*.xyz\""},
       1},
      {"firmware-missing.cfg",
       {"{pkg}/Stowmaster.cfg:1: error: firmware file \"Source\\Old.tfd\" is not in the package "
        "or does not end in \".tfd\""},
       1},
      {"firmware-name.cfg",
       {"{pkg}/Stowmaster.cfg:1: error: firmware file \"Fw\\New.TFD\" is not in the package or "
        "does not end in \".tfd\""},
       1},
      {"firmware-not-firmware.cfg",
       {"{pkg}/Stowmaster.cfg:1: error: firmware file \"Source\\New.tfd\" does not begin with "
        "the bytes 00 08 that every firmware file begins with; the run refuses it"},
       1,
       {{"Source/New.tfd", "a text file, not firmware"}}},
      {"other-case.cfg",
       {"{pkg}/Stowmaster.cfg:1: warning: \"example.TAP\" is found only by ignoring letter case "
        "(the package holds \"Example.tap\")"},
       0},
      {"long-receiver-path.cfg",
       {"{pkg}/Stowmaster.cfg:2: error: receiver path \"" + ninetyFive +
        "\" is 95 bytes long; the receiver takes at most 94"},
       1},
      {"receiver-path-of-94.cfg", {}, 0},
      {"control-in-receiver-name.cfg",
       {"{pkg}/Stowmaster.cfg:1: error: receiver path \"\\ProgramFiles\\Tab\\x09here\" holds the "
        "control byte 0x09"},
       1},
      {"high-byte-in-receiver-name.cfg",
       {"{pkg}/Stowmaster.cfg:1: warning: receiver path \"\\ProgramFiles\\Caf\xe9\" holds the "
        "byte 0xE9; the receiver may show it otherwise"},
       0},
      {"control-byte.cfg",
       {"{pkg}/Stowmaster.cfg:2: error: control byte 0x01 in the script; a script is plain text"},
       1},
      {"malformed-colour.cfg",
       {"{pkg}/Stowmaster.cfg:1:18: warning: \"ProgressText=RGB(\" colour \"255, 0, 0)\" is not "
        "three numbers of 0 to 255 without blanks, each ended by \",\" or \")\"; the run makes it "
        "black",
        "{pkg}/Stowmaster.cfg:2:15: warning: \"TitleText=RGB(\" colour \"1,2,3,4)\" is not three "
        "numbers of 0 to 255 without blanks, each ended by \",\" or \")\"; the run makes it black",
        "{pkg}/Stowmaster.cfg:3:14: warning: \"HelpText=RGB(\" colour \"1000,0,0)\" is not three "
        "numbers of 0 to 255 without blanks, each ended by \",\" or \")\"; the run makes it black",
        "{pkg}/Stowmaster.cfg:4:17: warning: \"MessageText=RGB(\" colour \"10,20,30\" is not three "
        "numbers of 0 to 255 without blanks, each ended by \",\" or \")\"; the run makes it black"},
       0},
      {"same-colours.cfg",
       {"{pkg}/Stowmaster.cfg:2: warning: the progress pane gets the colour RGB(0,32,64) for its "
        "text and its background; its text cannot be seen",
        "{pkg}/Stowmaster.cfg:2: warning: the help pane gets the colour RGB(0,32,64) for its text "
        "and its background; its text cannot be seen"},
       0},
      {"destination-without-root.cfg",
       {"{pkg}/Stowmaster.cfg:1:26: warning: CopyFile: destination \"ProgramFiles\\Auto Start\\\" "
        "is taken as a path on the PC; only a destination beginning with \\ or #:\\ goes to the "
        "receiver",
        "{pkg}/Stowmaster.cfg:2:26: warning: CopyFile: destination \"#:ProgramFiles\\\" is taken "
        "as a path on the PC; only a destination beginning with \\ or #:\\ goes to the receiver"},
       0},
      {"source-without-root.cfg",
       {"{pkg}/Stowmaster.cfg:1:11: warning: CopyFile: source \"#:ProgramFiles\\Old.tap\" is taken "
        "as a path on the PC, and the package holds no such file; only a source beginning with "
        "#:\\ is read from the receiver"},
       0},
      {"marker-case.cfg",
       {"{pkg}/Stowmaster.cfg:1:41: warning: \":noOverwrite\" is not the marker \":NoOverwrite\" "
        "(letter case differs); the run overwrites the file and takes \":noOverwrite\" as part of "
        "the destination"},
       0},
      {"marker-without-blank.cfg",
       {"{pkg}/Stowmaster.cfg:1:44: warning: \":NoOverwrite\" has no blank before it; the run "
        "drops the \"\\\" in front of it too and copies to \"#:\\ProgramFiles\\Sub\""},
       0},
      {"wildcard-over-fifty.cfg",
       {"{pkg}/Stowmaster.cfg:1: warning: \"Many\\*.tap\" matches more than 50 files of the "
        "package; the run copies only the first 50"},
       0,
       FiftyOneTaps()},
      {"destination-cut.cfg",
       {"{pkg}/Stowmaster.cfg:1: error: receiver path "
        "\"\\ProgramFiles\\eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee\\ffffffffffffffffffff"
        "fffffffffffffff\" is 100 bytes long; the receiver takes at most 94",
        "{pkg}/Stowmaster.cfg:1:26: warning: the destination is longer than 100 characters; the "
        "run cuts it to "
        "\"\\ProgramFiles\\eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee\\ffffffffffffffffffff"
        "fffffffffffffff\""},
       1},
      {"test-mode-missed.cfg",
       {"{pkg}/Stowmaster.cfg:1:8: warning: in test mode, receiver path "
        "\"#:\\ProgramFiles\\Early\" still goes to \"ProgramFiles\"; test mode redirects only "
        "\"#:\\ProgramFiles\" written so, after the UseTestMode line",
        "{pkg}/Stowmaster.cfg:3:26: warning: in test mode, receiver path \"#:\\ProgramFiles\\\" "
        "still goes to \"ProgramFiles\"; test mode redirects only \"#:\\ProgramFiles\" written so, "
        "after the UseTestMode line",
        "{pkg}/Stowmaster.cfg:4:13: warning: in test mode, receiver path "
        "\"#:\\programfiles\\Old.tap\" still goes to \"ProgramFiles\"; test mode redirects only "
        "\"#:\\ProgramFiles\" written so, after the UseTestMode line"},
       0},
      {"missing-text-file.cfg",
       {"{pkg}/Stowmaster.cfg:1:17: warning: text file \"Readme.txt\" is not in the package; the "
        "run shows no text at the end"},
       0},
      {"splash-not-picture.cfg",
       {"{pkg}/Splash.jpg: warning: \"Splash.jpg\" is not a picture the run can show (Not a JPEG "
        "file: starts with 0x6e 0x6f); the run starts without it"},
       0,
       {{"Splash.jpg", "not a picture"}}},
      {"log-folder.cfg",
       {"{pkg}/Stowmaster.cfg:1:13: warning: \"SaveLog to:\" folder \"Logs\\\" does not exist; no "
        "log would be written",
        "{pkg}/Stowmaster.cfg:2:13: warning: \"SaveLog to:\" folder \"C:\\Logs\" names a drive "
        "letter, which Linux has not; no log would be written",
        "{pkg}/Stowmaster.cfg:3:13: warning: \"SaveLog to:\" folder \"..\\Elsewhere\" lies outside "
        "the package; the log would be written into a folder of the user's own"},
       0},
      {"else-in-line.cfg",
       {"{pkg}/Stowmaster.cfg:1:22: warning: the run leaves this line out: the statement table "
        "takes the \"Else\" in it for an Else: line"},
       0},
      {"help-outside.cfg",
       {"{pkg}/Stowmaster.cfg:1: error: \"Help:\" outside a conditional statement in configuration "
        "file"},
       1},
      {"else-outside.cfg",
       {"{pkg}/Stowmaster.cfg:2: error: \"Else:\" outside a conditional statement in configuration "
        "file"},
       1},
      {"after-firmware.cfg",
       {"{pkg}/Stowmaster.cfg:6: warning: over USB this line fails: the LoadFw: on line 2 hands "
        "the receiver to the firmware loader, and the run does not get it back"},
       0,
       {{"Fw/New.tfd", std::string("\x00\x08\x00\x00\x99\x99", 6) + "firmware"}}},
      {"after-error-message.cfg",
       {"{pkg}/Stowmaster.cfg:4: warning: this line is never reached: the ShowErrorMessage: on "
        "line 3 ends the run",
        "{pkg}/Stowmaster.cfg:7: warning: this line is never reached: the ShowErrorMessage: on "
        "line 6 ends the run"},
       0},
  };
  return cases;
}

TEST_F(PackageCheckTest, EachFixtureGivesExactlyItsFindings) {
  for (const TFaultCase& fault : FaultCases()) {
    SCOPED_TRACE(fault.Fixture);
    // Each fixture gets a folder of its own, so that extra files of one row cannot satisfy or
    // disturb the next.
    ScratchFolder own;
    // These are the same two files that SetUp puts into the fixture's package, which this test
    // does not use.
    own.Write("Example.tap", "tap");
    own.Write("TFDN_USB.exe", "program");
    for (const auto& [name, content] : fault.Files) own.Write(name, content);
    // The script is stored under the standard name, so the findings name Stowmaster.cfg and not
    // the fixture.
    own.Write("Stowmaster.cfg", ReadFile(kFixtures + fault.Fixture));
    const TCheckOutcome outcome = CheckIn(own);
    // The lists are compared whole: a missing, additional or reordered line fails the row.
    EXPECT_EQ(outcome.Findings, fault.Printed);
    EXPECT_EQ(outcome.Status, fault.Status);
  }
}

TEST_F(PackageCheckTest, TheSummaryCountsScriptsLinesAndFindings) {
  package.Write("Stowmaster.cfg", "CopyFile: Missing.tap to \\ProgramFiles\\\r\nFailMsg: No\r\n");
  // Both lines are statements, and the source file that is not in the package is the one error.
  // The wording follows the count, with "1 error" but "0 warnings".
  EXPECT_EQ(Check().Summary, "checked 1 script, 2 statement lines: 1 error, 0 warnings\n");
}

// A run refuses the script at its first statement line past the capacity and reads no further.
TEST_F(PackageCheckTest, TheFirstStatementLinePastTheCapacityIsAnError) {
  std::string script;
  for (int n = 1; n <= 1002; ++n) script += "FailMsg: " + std::to_string(n) + "\r\n";
  package.Write("Stowmaster.cfg", script);
  const TCheckOutcome outcome = Check();
  EXPECT_EQ(outcome.Findings,
            (std::vector<std::string>{"{pkg}/Stowmaster.cfg:1001: error: More than 1000 statement "
                                      "lines in configuration file: FailMsg: 1001"}));
  EXPECT_EQ(outcome.Status, 1);
}

TEST_F(PackageCheckTest, EveryExamplePackagePassesWithoutAFinding) {
  // Counted so that the test cannot pass on an examples folder that is empty or nearly so.
  int packages = 0;
  for (const auto& example : fs::directory_iterator(STOWMASTER_SOURCE_DIR "/examples")) {
    SCOPED_TRACE(example.path().string());
    std::ostringstream out, err;
    EXPECT_EQ(CheckPackage(example.path().string(), "", out, err), 0);
    EXPECT_EQ(err.str(), "");
    // The colon and blank belong to the searched text, so a count such as "10 errors" cannot
    // match.
    EXPECT_NE(out.str().find(": 0 errors, 0 warnings"), std::string::npos) << out.str();
    ++packages;
  }
  EXPECT_GE(packages, 4);
}

// A run reads the chosen script after the first: the two share the capacity, and the first
// script's statements are dropped, so only the second file's lines are looked at for files.
TEST_F(PackageCheckTest, ExtraScriptsAreCheckedOneByOneAfterTheFirst) {
  std::string first = "AllowExtraCfg\r\nCopyFile: Dropped.tap to \\ProgramFiles\\\r\n";
  // This adds 997 lines. With the CopyFile line the first script takes 998 of the 1000 places, as
  // AllowExtraCfg is not counted. In StowmasterFull.cfg the CopyFile line takes place 999 and
  // "FailMsg: a" place 1000, so "FailMsg: b" is the first too many.
  for (int n = 1; n < 998; ++n) first += "FailMsg: first\r\n";
  package.Write("Stowmaster.cfg", first);
  package.Write("StowmasterFull.cfg",
                "##Summary: Full\r\nCopyFile: Missing.tap to \\ProgramFiles\\\r\n"
                "FailMsg: a\r\nFailMsg: b\r\n");
  package.Write("StowmasterPlain.cfg", "MsgTime: soon\r\n");
  const TCheckOutcome outcome = Check();
  // Dropped.tap is missing from the package too, but it is not reported, because the first
  // script's statements do not take part in the file check. StowmasterPlain.cfg gets no capacity
  // error, which shows that each extra script is counted after the first one alone and not after
  // the extra scripts before it.
  EXPECT_EQ(
      outcome.Findings,
      (std::vector<std::string>{
          "{pkg}/StowmasterFull.cfg:2: error: file \"Missing.tap\" is not in the package",
          "{pkg}/StowmasterFull.cfg:4: error: More than 1000 statement lines in configuration "
          "file: FailMsg: b",
          "{pkg}/StowmasterPlain.cfg:1: error: Message time error in following configuration "
          "file line: MsgTime: soon"}));
  // The first script is counted once: 998 lines, 3 from StowmasterFull.cfg and 1 from
  // StowmasterPlain.cfg make 1002.
  EXPECT_EQ(outcome.Summary, "checked 3 scripts, 1002 statement lines: 3 errors, 0 warnings\n");
}

// Three small packages as authors write them from the reference, each with two or three
// ordinary mistakes that the run accepts: the check names every one and nothing else.
struct TTrialCase {
  // The name of a folder under fixtures/authors. There is no status here, as every trial package
  // gives warnings alone and so ends with 0.
  const char* Package;
  std::vector<std::string> Printed;
};

TEST_F(PackageCheckTest, TheTrialPackagesGiveEveryMistakeAndNoFalseAlarm) {
  const std::vector<TTrialCase> cases = {
      {"tap-and-ini",
       {"{pkg}/Stowmaster.cfg:3: warning: the progress pane gets the colour RGB(240,240,240) for "
        "its text and its background; its text cannot be seen",
        "{pkg}/Stowmaster.cfg:3: warning: the help pane gets the colour RGB(240,240,240) for its "
        "text and its background; its text cannot be seen",
        "{pkg}/Stowmaster.cfg:6:33: warning: CopyFile: destination \"ProgramFiles\\Auto Start\\\" "
        "is taken as a path on the PC; only a destination beginning with \\ or #:\\ goes to the "
        "receiver",
        "{pkg}/Stowmaster.cfg:10:55: warning: \":Nooverwrite\" is not the marker \":NoOverwrite\" "
        "(letter case differs); the run overwrites the file and takes \":Nooverwrite\" as part "
        "of the destination"}},
      {"wildcard",
       {"{pkg}/Stowmaster.cfg:3:8: warning: in test mode, receiver path "
        "\"#:\\ProgramFiles\\Settings\\Skins\" still goes to \"ProgramFiles\"; test mode "
        "redirects only \"#:\\ProgramFiles\" written so, after the UseTestMode line",
        "{pkg}/Stowmaster.cfg:4: warning: \":NoOverwrite\" has no blank before it; the run drops "
        "the \"\\\" in front of it too and copies to \"#:\\TProgramFiles\\Settings\\Skins\"",
        "{pkg}/Stowmaster.cfg:5:22: warning: the run leaves this line out: the statement table "
        "takes the \"Else\" in it for an Else: line"}},
      {"firmware",
       {"{pkg}/Stowmaster.cfg:2:13: warning: \"SaveLog to:\" folder \"Logs\\\" does not exist; no "
        "log would be written",
        "{pkg}/Stowmaster.cfg:3:15: warning: text file \"Firmware Help.txt\" is not in the "
        "package; the run shows no text at the end",
        "{pkg}/Stowmaster.cfg:5: warning: over USB this line fails: the LoadFw: on line 4 hands "
        "the receiver to the firmware loader, and the run does not get it back",
        "{pkg}/Stowmaster.cfg:7: warning: this line is never reached: the ShowErrorMessage: on "
        "line 6 ends the run"}},
  };
  for (const TTrialCase& trial : cases) {
    SCOPED_TRACE(trial.Package);
    ScratchFolder own;
    // The whole package is copied, so the check works on a scratch folder whose path can be
    // replaced by the mark, and the source tree is left alone.
    fs::copy(kFixtures + "authors/" + trial.Package, own.Path(), fs::copy_options::recursive);
    const TCheckOutcome outcome = CheckIn(own);
    EXPECT_EQ(outcome.Findings, trial.Printed);
    // Mistakes that the run accepts are warnings, so the status stays 0 although each package has
    // findings.
    EXPECT_EQ(outcome.Status, 0);
  }
}

// Colours are compared after both reads, where either script may have set them; a finding that
// the first script's lines give is said once, however many scripts are read after it.
TEST_F(PackageCheckTest, ColoursAreComparedAfterTheChosenScriptsRead) {
  package.Write("Stowmaster.cfg",
                "AllowExtraCfg\r\nTitleBgd=RGB(9,9,9)\r\nTitleText=RGB(9,9,9)\r\n");
  package.Write("StowmasterA.cfg", "##Summary: A\r\nHelpBgd=RGB(1,2,3)\r\nShowMessage: A\r\n");
  package.Write("StowmasterB.cfg", "##Summary: B\r\nHelpText=RGB(1,2,3)\r\nShowMessage: B\r\n");
  // StowmasterA.cfg sets the help background and StowmasterB.cfg the help text to the same colour.
  // A run reads only one of them after the first script, so the two never meet and give no
  // finding.
  const TCheckOutcome outcome = Check();
  const std::string unseen = " for its text and its background; its text cannot be seen";
  // The equal title colours come from the first script and are listed once, although two scripts
  // are read after it. One pair of colours gives two lines because the title and the demonstration
  // label both use it.
  EXPECT_EQ(outcome.Findings,
            (std::vector<std::string>{
                "{pkg}/Stowmaster.cfg:3: warning: the title gets the colour RGB(9,9,9)" + unseen,
                "{pkg}/Stowmaster.cfg:3: warning: the demonstration label gets the colour "
                "RGB(9,9,9)" +
                    unseen}));
  package.Write("StowmasterB.cfg", "##Summary: B\r\nHelpText=RGB(3,2,1)\r\nShowMessage: B\r\n");
  package.Write("Stowmaster.cfg", "AllowExtraCfg\r\nHelpBgd=RGB(3,2,1)\r\n");
  // Now the background comes from the first script and the equal text colour from StowmasterB.cfg,
  // so the pair meets only in that run. The finding stands at the line that completes the pair.
  // StowmasterA.cfg replaces the background with RGB(1,2,3) and therefore has no finding.
  EXPECT_EQ(
      Check().Findings,
      (std::vector<std::string>{
          "{pkg}/StowmasterB.cfg:2: warning: the help pane gets the colour RGB(3,2,1)" + unseen,
          "{pkg}/StowmasterB.cfg:2: warning: the text file pane gets the colour RGB(3,2,1)" +
              unseen}));
}

TEST_F(PackageCheckTest, AByteOrderMarkIsNoFinding) {
  package.Write("Stowmaster.cfg", "\xEF\xBB\xBFTitle: Marked\r\nShowMessage: Hello\r\n");
  // The three bytes before "Title:" are the UTF-8 byte order mark. They must be skipped, or the
  // first statement would not begin at the start of its line.
  const TCheckOutcome outcome = Check();
  EXPECT_EQ(outcome.Findings, std::vector<std::string>{});
  EXPECT_EQ(outcome.Status, 0);
}

TEST_F(PackageCheckTest, TheCheckWritesNothingIntoThePackage) {
  package.Write("Stowmaster.cfg", "SaveLog to: \r\nShowMessage: Hello\r\nMkDir: Local\r\n");
  // The script holds statements that name a log and a folder to make. The result is not needed
  // here, only what the package folder holds afterwards.
  Check();
  std::vector<std::string> names;
  // Looking at the top level is enough for these statements, since a new log file or folder would
  // appear there.
  for (const auto& entry : fs::directory_iterator(package.Path()))
    names.push_back(entry.path().filename().string());
  // The order of a directory listing is not fixed, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Example.tap", "Stowmaster.cfg", "TFDN_USB.exe"}));
}

// Bad input: a finding or a usage error with the right status, never a crash or a hang.
TEST_F(PackageCheckTest, BadInputGivesAFindingOrAUsageError) {
  std::string binary;
  for (int n = 0; n < 200000; ++n) binary += static_cast<char>((n * 7919) % 256);
  package.Write("Binary.cfg", binary);
  TCheckOutcome outcome = Check("Binary.cfg");
  EXPECT_EQ(outcome.Status, 1);
  // Stops the test here when there are no findings, as front() on an empty list is undefined.
  ASSERT_FALSE(outcome.Findings.empty());
  // Only the first finding is compared, since the rest depends on how the mixed bytes fall into
  // lines.
  EXPECT_EQ(outcome.Findings.front(),
            "{pkg}/Binary.cfg:1: error: control byte 0x00 in the script; a script is plain text");

  package.Write("Long.cfg", "ShowMessage: " + std::string(1 << 20, 'm'));
  outcome = Check("Long.cfg");
  // The statement word with its colon and blank has 13 characters, and 13 + 1048576 = 1048589. The
  // script has no line end, so this also shows that a last line without one is judged.
  EXPECT_EQ(outcome.Findings,
            std::vector<std::string>{"{pkg}/Long.cfg:1: error: line of 1048589 characters is "
                                     "longer than 200; the run drops it"});
  EXPECT_EQ(outcome.Status, 1);

  package.Write("Colour.cfg", "ProgressText=RGB(" + std::string(10000, '1') + ")\r\n");
  outcome = Check("Colour.cfg");
  // The length is 17 for the text up to the bracket, 10000 digits and the closing bracket, without
  // the line end. The colour itself gives no warning, because a line that is dropped is not read
  // any further.
  EXPECT_EQ(outcome.Findings,
            std::vector<std::string>{"{pkg}/Colour.cfg:1: error: line of 10018 characters is "
                                     "longer than 200; the run drops it"});

  std::string helps;
  // A thousand lines just fit the capacity, so no other error mixes in.
  for (int n = 0; n < 1000; ++n) helps += "Help: no conditional\r\n";
  package.Write("Helps.cfg", helps);
  outcome = Check("Helps.cfg");
  // The same mistake stands on all the lines, but only the first one is reported.
  EXPECT_EQ(outcome.Findings,
            std::vector<std::string>{"{pkg}/Helps.cfg:1: error: \"Help:\" outside a conditional "
                                     "statement in configuration file"});

  ScratchFolder outside;
  const std::string elsewhere = outside.Path().string();
  package.Write("Outside.cfg", "SaveLog to: " + elsewhere + "\r\nShowMessage: Hello\r\n");
  outcome = Check("Outside.cfg");
  // "SaveLog to: " takes 12 characters, so the folder begins at column 13.
  EXPECT_EQ(outcome.Findings,
            std::vector<std::string>{"{pkg}/Outside.cfg:1:13: warning: \"SaveLog to:\" folder \"" +
                                     elsewhere +
                                     "\" lies outside the package; the log would be written into "
                                     "a folder of the user's own"});
  // The check names the folder outside the package but must not create a log in it.
  EXPECT_TRUE(fs::is_empty(outside.Path()));

  outcome = Check("Absent.cfg");
  // This is a usage error and not a finding, so the line begins with the program's name and has no
  // line number.
  EXPECT_EQ(outcome.Findings,
            std::vector<std::string>{"stowmaster: {pkg}/Absent.cfg: Configuration file not found"});
  EXPECT_EQ(outcome.Status, 2);
  // No script was checked, so there is no summary to print.
  EXPECT_EQ(outcome.Summary, "");

  std::ostringstream out, err;
  // A package folder that does not exist gives the same status as a script that does not.
  EXPECT_EQ(CheckPackage((package.Path() / "nowhere").string(), "", out, err), 2);
}

TEST_F(PackageCheckTest, AnUnreadableScriptIsAUsageError) {
  // Permission bits do not stop the superuser from reading, so the test could not bring about the
  // failure.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
  const fs::path script = package.Write("Stowmaster.cfg", "ShowMessage: Hello\r\n");
  // The file still exists but cannot be opened, which has to give another message than a script
  // that is absent. Taking its permissions away does not hinder the clean-up, since deleting a
  // file needs write access to its folder only.
  fs::permissions(script, fs::perms::none);
  const TCheckOutcome outcome = Check();
  EXPECT_EQ(outcome.Findings, std::vector<std::string>{
                                  "stowmaster: {pkg}/Stowmaster.cfg: the script cannot be read"});
  EXPECT_EQ(outcome.Status, 2);
}

}  // namespace
