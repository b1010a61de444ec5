// "LoadFw:": the firmware file and download program checks, and the hand-over by mode: over
// USB to the user's own loader program (small shell scripts here), over FTP by upload.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ReceiverTestFixture.h"
#include "UserConfig.h"
#include "app/ClosePaths.h"
#include "receiver/Firmware.h"
#include "receiver/LoaderEndings.h"
#include "receiver/ReceiverFacade.h"
#include "receiver/UsbComponentOps.h"
#include "settings/LoaderSetting.h"
#include "toolkit/ProcessExit.h"
#include "toolkit/Shell.h"

namespace fs = std::filesystem;

namespace {

// Replaces the shell launcher with one that records requests and starts nothing, so a test can
// show that no program was launched that way. Loaders set through config do run as real processes,
// and their effects are checked through the files they write.
class FirmwareTest : public TReceiverTest {
 protected:
  void SetUp() override {
    TReceiverTest::SetUp();
    SetShellLauncher([this](const TShellRequest& request) {
      started.push_back(request);
      return 42;
    });
  }
  // DoLoadFw stops in every mode without this file in the package, so tests aimed at later checks
  // must call this first.
  void ShipDownloadProgram() { PackageFile("TFDN_USB.exe", "#!/bin/sh\n"); }

  TUserConfig config;
  std::vector<TShellRequest> started;
};

// A firmware file as the receivers' loaders take one: 00 08, then the system id in bytes 4 and 5
// (406, the TF5000PVR's).
const std::string kFirmware = std::string("\x00\x08\x00\x00\x01\x96", 6) + "image";
// The id is read high byte first: 01 96 is 1 * 256 + 150 = 406. The line is logged once the file
// is accepted, so it opens the expected logs of the tests that get further.
const char* const kFirmwareLine = "Firmware file for system id 406 (TF5000PVR or TF5500PVR)";

const char* const kNoLoader =
    "Firmware cannot be loaded over direct USB on this system - load it over FTP or name a "
    "firmware loader (see the user guide)";
const char* const kPackageLoaderIgnored =
    "A firmware loader named in the package's Stowmaster.ini is ignored: only your own settings "
    "name one";
// Also serves as a trigger: the second termination signal is sent when this becomes the last
// message.
const char* const kWaiting =
    "Waiting for the firmware loader to finish - stopping it now could leave the receiver unable "
    "to start";

TEST_F(FirmwareTest, InvalidFirmwareFiles) {
  ShipDownloadProgram();
  // The contents are good firmware in these files, so they can be refused for their names alone:
  // an extension in capitals, a doubled one, and one that is not at the end.
  PackageFile("Source/New.TFD", kFirmware);
  PackageFile("Source/New.tfd.tfd", kFirmware);
  PackageFile("Source/New.tfd.bak", kFirmware);
  PackageFile("Elsewhere.tfd", kFirmware);  // a bare name is looked for in Source only
  // A firmware file outside the package, reached through a link or "..", is never sent.
  ScratchFolder outside;
  // The text is not firmware, so over USB the content check would refuse it as well. The
  // demonstration pass accepts such content, and so shows that the location itself is refused.
  outside.Write("Outside.tfd", "the user's own file");
  std::filesystem::create_symlink(outside.Path() / "Outside.tfd",
                                  package->Path() / "Source/Linked.tfd");
  // Climbs out of the package folder and into the other scratch folder beside it, written with
  // backslashes as package scripts write paths.
  const std::string dots = "..\\" + outside.Path().filename().string() + "\\Outside.tfd";
  for (CommsMode mode : {CommsMode::Demonstration, CommsMode::Usb}) {
    ReceiverRun.CommsMode = mode;
    // The list holds plain C strings, so dots must be passed as one too; a braced list with mixed
    // types would not compile here. "Source\" names a folder and not a file.
    for (const std::string argument : {"New.TFD", "New.tfd.tfd", "New.tfd.bak", "Missing.tfd",
                                       "Elsewhere.tfd", "Source\\", "Linked.tfd", dots.c_str()}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(mode)) + " " + argument);
      // Cleared for each argument, or the failure of the one before would satisfy the check below.
      ReceiverRun.InstallFailed = false;
      // Setting the count to zero empties what Log returns, so the comparison sees this call's
      // lines alone.
      DisplayRun.LogLineCount = 0;
      DoLoadFw(argument);
      EXPECT_EQ(Log(), std::vector<std::string>{"Invalid/Missing firmware file"});
      EXPECT_TRUE(ReceiverRun.InstallFailed);
    }
  }
  EXPECT_TRUE(started.empty());
}

// The firmware file is good, which leaves the absent download program as the one reason to stop.
// FTP is included although it uploads the firmware itself, and no link is set up, so the check
// cannot depend on one.
TEST_F(FirmwareTest, MissingDownloadProgramStopsEveryMode) {
  PackageFile("Source/New.tfd", kFirmware);
  for (CommsMode mode : {CommsMode::Demonstration, CommsMode::Usb, CommsMode::Ftp}) {
    SCOPED_TRACE(static_cast<int>(mode));
    ReceiverRun.CommsMode = mode;
    ReceiverRun.InstallFailed = false;
    DisplayRun.LogLineCount = 0;
    DoLoadFw("New.tfd");
    EXPECT_EQ(Log(), std::vector<std::string>{"Missing TFDown.exe file"});
    EXPECT_TRUE(ReceiverRun.InstallFailed);
  }
}

TEST_F(FirmwareTest, DemonstrationShowsNothingOnceTheFilesAreThere) {
  ShipDownloadProgram();
  PackageFile("Source/New.tfd", kFirmware);
  PackageFile("Firmware/Other.tfd", kFirmware);
  DoLoadFw("New.tfd");
  // Letter case is ignored in finding the file: this reaches Firmware/Other.tfd.
  DoLoadFw("firmware\\other.tfd");  // a path with a separator is taken as written
  EXPECT_TRUE(Log().empty());
  EXPECT_FALSE(ReceiverRun.InstallFailed);
  EXPECT_TRUE(started.empty());
}

// Only a file that begins as firmware does goes any further, over either link and in test mode
// too: the link is neither closed nor used for one that does not.
TEST_F(FirmwareTest, AFileThatIsNotFirmwareIsRefusedBeforeTheLinkIsTouched) {
  ShipDownloadProgram();
  // A loader that would start and succeed, so that the refusal cannot come from a missing one.
  config.SetLoader("true {firmware}");
  // Six bytes are needed to hold the system id. The cases are an empty file, a single byte, a
  // proper start cut off after five bytes, the first two bytes swapped, and plain text. Explicit
  // lengths are needed because a string built from a literal alone would end at its first zero
  // byte.
  const std::string notFirmware[] = {
      "",
      std::string("\x00", 1),
      std::string("\x00\x08\x01\x96\x00", 5),
      std::string("\x08\x00\x00\x00\x01\x96", 6),
      "firmware",
  };
  for (bool testMode : {false, true}) {
    for (CommsMode mode : {CommsMode::Usb, CommsMode::Ftp}) {
      for (const std::string& content : notFirmware) {
        SCOPED_TRACE(std::to_string(testMode) + " " + std::to_string(static_cast<int>(mode)) + " " +
                     std::to_string(content.size()) + " bytes");
        PackageFile("Source/New.tfd", content);
        ReceiverRun.TestMode = testMode;
        // Each content gets a newly opened link. The FTP server has its /firmware folder, so an
        // upload made by mistake would succeed and show up in Files.
        if (mode == CommsMode::Usb)
          UseUsb();
        else
          UseFtp().Folders.insert("/firmware");
        ReceiverRun.InstallFailed = false;
        DisplayRun.LogLineCount = 0;
        DoLoadFw("New.tfd");
        EXPECT_EQ(Log(), std::vector<std::string>{"Invalid/Missing firmware file"});
        EXPECT_TRUE(ReceiverRun.InstallFailed);
        // A refusal must leave the link usable for the statements that follow; for USB that means
        // the component still exists.
        EXPECT_TRUE(ReceiverRun.LinkOpen);
        if (mode == CommsMode::Usb) {
          EXPECT_NE(RunUsbComponent(), nullptr);
        } else {
          EXPECT_TRUE(ftp->Files.empty());
        }
      }
    }
  }
  EXPECT_TRUE(started.empty());

  // New.tfd still holds the last content of the loop, the text "firmware". Demonstration mode does
  // not object to it.
  ReceiverRun.CommsMode = CommsMode::Demonstration;
  ReceiverRun.TestMode = false;
  // The loop ended on an FTP link, so one for the changed mode has to be created.
  ASSERT_TRUE(CreateToppyLink());
  DisplayRun.LogLineCount = 0;
  DoLoadFw("New.tfd");
  EXPECT_TRUE(Log().empty()) << "the demonstration shows nothing";
}

TEST_F(FirmwareTest, TheLogNamesTheModelsOfTheFile) {
  ShipDownloadProgram();
  // The two bytes are the system id, high byte first: 28 CE is 40 * 256 + 206 = 10446. An id
  // without a known model is named as such but does not stop the upload, as the second expected
  // line shows.
  const std::pair<std::string, std::string> cases[] = {
      {std::string("\x01\x96", 2), "406 (TF5000PVR or TF5500PVR)"},
      {std::string("\x01\xA0", 2), "416 (TF5000PVRt)"},
      {std::string("\x01\xC8", 2), "456 (TF5800PVR)"},
      {std::string("\x01\xCA", 2), "458 (TF5800PVRt)"},
      {std::string("\x28\xCE", 2), "10446 (TF5200PVRc)"},
      {std::string("\x99\x99", 2), "39321 (any model)"},
      {std::string("\x00\x00", 2), "0 (model not known)"},
      {std::string("\xFF\xFF", 2), "65535 (model not known)"},
  };
  for (const auto& [id, named] : cases) {
    SCOPED_TRACE(named);
    // Bytes 2 and 3 hold arbitrary values, which must not matter. With the id the file is six
    // bytes long, enough to be accepted without any image data.
    PackageFile("Source/New.tfd", std::string("\x00\x08\xAB\xCD", 4) + id);
    // FTP needs no loader, so the run goes on past the model line. The log is not cleared in this
    // loop, so the exact comparison relies on UseFtp leaving it empty.
    UseFtp().Folders.insert("/firmware");
    DoLoadFw("New.tfd");
    EXPECT_EQ(Log(), (std::vector<std::string>{"Firmware file for system id " + named,
                                               "Firmware download initiated"}));
  }
}

TEST_F(FirmwareTest, UsbWithoutALoaderFailsAndKeepsTheLink) {
  UseUsb();
  ShipDownloadProgram();
  PackageFile("Source/New.tfd", kFirmware);
  // A setting made of blanks counts as no loader, just like an empty one.
  for (const char* setting : {"", "   "}) {
    SCOPED_TRACE(std::string("setting '") + setting + "'");
    config.SetLoader(setting);
    ReceiverRun.InstallFailed = false;
    DisplayRun.LogLineCount = 0;
    DoLoadFw("New.tfd");
    EXPECT_EQ(Log(), (std::vector<std::string>{kFirmwareLine, kNoLoader}));
    EXPECT_TRUE(ReceiverRun.InstallFailed);
    // Closing the link makes sense only when a loader is about to take over; here the installation
    // still needs it.
    EXPECT_NE(RunUsbComponent(), nullptr) << "nothing took the receiver over";
    EXPECT_TRUE(ReceiverRun.LinkOpen);
  }
  EXPECT_TRUE(started.empty()) << "the download program is never started";
}

// The settings file's own name for the package: a loader named there must never run.
TEST_F(FirmwareTest, ALoaderNamedByThePackageIsNotRun) {
  UseUsb();
  ShipDownloadProgram();
  PackageFile("Source/New.tfd", kFirmware);
  // The script leaves a file in its working folder, which is the package folder for a loader, so a
  // run could not go unnoticed.
  const std::string loader = config.Script("loader.sh", "touch \"$PWD/ran.txt\"\n");
  PackageFile("Stowmaster.ini", "[Firmware]\r\nLoader=" + loader + " {firmware}\r\n");
  DoLoadFw("New.tfd");
  // Once the package's entry is set aside nothing else names a loader, so the statement ends like
  // one without any setting.
  EXPECT_EQ(Log(), (std::vector<std::string>{kFirmwareLine, kPackageLoaderIgnored, kNoLoader}));
  EXPECT_FALSE(fs::exists(package->Path() / "ran.txt"));
  EXPECT_NE(RunUsbComponent(), nullptr);
}

// Settings that cannot be run fail the statement before the link is touched.
TEST_F(FirmwareTest, ALoaderThatCannotBeStartedKeepsTheLink) {
  UseUsb();
  ShipDownloadProgram();
  PackageFile("Source/New.tfd", kFirmware);
  // An existing file without execute permission, which separates "permission denied" from "not
  // found".
  const std::string notExecutable = (package->Path() / "Source" / "New.tfd").string();
  // The first four use a program path that is fine in itself, so the quoting or the placeholder is
  // what fails. "{firmwre}" is misspelt on purpose, and "{}" shows that an empty placeholder is
  // refused inside a longer word too.
  const std::pair<std::string, std::string> cases[] = {
      {"'/usr/bin/env {firmware}", "unbalanced quote '"},
      {"/usr/bin/env \"{firmware}", "unbalanced quote \""},
      {"/usr/bin/env {firmwre}", "unknown placeholder {firmwre}"},
      {"/usr/bin/env --x={}", "unknown placeholder {}"},
      {"/no/such/loader {firmware}", "not found"},
      {"no-such-loader-anywhere {firmware}", "not found"},
      {notExecutable, "permission denied"},
  };
  for (const auto& [setting, reason] : cases) {
    SCOPED_TRACE(setting);
    config.SetLoader(setting);
    ReceiverRun.InstallFailed = false;
    DisplayRun.LogLineCount = 0;
    DoLoadFw("New.tfd");
    // The failure message quotes the whole setting, so the user sees the text to correct.
    EXPECT_EQ(Log(), (std::vector<std::string>{kFirmwareLine,
                                               "Firmware loader " + setting +
                                                   " failed: could not be started: " + reason}));
    EXPECT_TRUE(ReceiverRun.InstallFailed);
    EXPECT_NE(RunUsbComponent(), nullptr);
  }
}

// A program named without a folder is looked for on PATH; it runs once the link is closed
// and the receiver has had its three seconds to be released.
TEST_F(FirmwareTest, ALoaderFoundOnPathRunsAfterTheLinkIsClosed) {
  ShipDownloadProgram();
  PackageFile("Source/New.tfd", kFirmware);
  // true ignores its argument and exits with 0, false exits with 1: one success and one failure
  // without a script of our own.
  const std::pair<std::string, std::string> cases[] = {
      {"true {firmware}", "Firmware handed over to true"},
      {"false", "Firmware loader false failed: exit status 1"},
  };
  for (const auto& [setting, outcome] : cases) {
    SCOPED_TRACE(setting);
    // The previous pass closed the link, so each case must open another.
    UseUsb();
    config.SetLoader(setting);
    const double start = loop.Now();
    DoLoadFw("New.tfd");
    EXPECT_EQ(Log(), (std::vector<std::string>{kFirmwareLine, outcome}));
    // The link stays closed after a failed loader as well, since by then the receiver had already
    // been given up.
    EXPECT_EQ(RunUsbComponent(), nullptr);
    EXPECT_FALSE(ReceiverRun.LinkOpen);
    // The time is the loop's own clock, which the wait must have moved on by at least three
    // seconds.
    EXPECT_GE(loop.Now() - start, 3.0);
  }
}

// No shell comes between: a firmware name with blanks and quotes stays one argument, a
// placeholder inside a longer word stays in that word, and the loader runs in the package folder.
TEST_F(FirmwareTest, PlaceholdersReachTheLoaderAsSingleArguments) {
  UseUsb();
  ShipDownloadProgram();
  // Blanks, both kinds of quote and a command substitution: a shell in between would split or
  // expand this name.
  const std::string name = "It's \"new\" $(fw) 2.tfd";
  PackageFile("Source/" + name, kFirmware);
  // Writes the number of arguments, each argument in brackets so that its ends can be seen, and
  // the working folder.
  const std::string loader = config.Script(
      "record.sh", "{ echo \"$#\"; for a in \"$@\"; do echo \"[$a]\"; done; pwd; } > args.txt\n");
  // Single quotes, double quotes and a bare word in one setting. Quotes group words and are then
  // dropped, so three arguments remain after the program name.
  config.SetLoader("'" + loader + "' --image={firmware} \"{package}\" 'two words'");
  DoLoadFw(name);
  const std::string folder = package->Path().string();
  EXPECT_EQ(package->Read("args.txt"), "3\n[--image=" + folder + "/Source/" + name + "]\n[" +
                                           folder + "]\n[two words]\n" + folder + "\n");
  // On success the log names just the program's file name, without its folder or arguments.
  EXPECT_EQ(Log(), (std::vector<std::string>{kFirmwareLine, "Firmware handed over to record.sh"}));
}

TEST_F(FirmwareTest, TheLastFiftyLinesOfOutputGoIntoTheLogFiltered) {
  UseUsb();
  ShipDownloadProgram();
  PackageFile("Source/New.tfd", kFirmware);
  // Sixty numbered lines are followed by two on the error stream and one without a line end, 63 in
  // all. The escape sequence stands for output that tries to control a terminal or forge log
  // lines.
  config.SetLoader(config.Script("chatty.sh",
                                 "i=1; while [ $i -le 60 ]; do echo \"line $i\"; i=$((i+1)); done\n"
                                 "printf 'forged\\033[2J\\r\\nname\\r\\n' >&2\n"
                                 "printf 'no line end'\n"
                                 "exit 2\n"));
  DoLoadFw("New.tfd");
  std::vector<std::string> expected{kFirmwareLine, "Output of the firmware loader:"};
  // The last fifty of 63 lines leave out 13, so the numbered ones start at 14: 47 of them and the
  // three others make fifty.
  for (int i = 14; i <= 60; ++i) expected.push_back("line " + std::to_string(i));
  // The escape character is written out as <0x1B>, the carriage returns at the line ends are
  // dropped, and an unfinished last line still counts.
  expected.insert(expected.end(), {"forged<0x1B>[2J", "name", "no line end"});
  expected.push_back("Firmware loader " + FirmwareLoaderSetting() + " failed: exit status 2");
  EXPECT_EQ(Log(), expected);
}

TEST_F(FirmwareTest, UsbTestModeClosesTheLinkButStartsNothing) {
  ReceiverRun.TestMode = true;
  UseUsb();
  ShipDownloadProgram();
  PackageFile("Source/New.tfd", kFirmware);
  // The first pass has no loader configured. Test mode does not treat that as a failure, so both
  // passes expect the same log.
  for (bool withLoader : {false, true}) {
    SCOPED_TRACE(withLoader);
    if (withLoader) config.SetLoader(config.Script("loader.sh", "touch \"$PWD/ran.txt\"\n"));
    // The first pass closes the link, so the second needs a new one.
    UseUsb();
    const double start = loop.Now();
    DoLoadFw("New.tfd");
    EXPECT_EQ(RunUsbComponent(), nullptr);
    // The release wait is kept in test mode although nothing follows it.
    EXPECT_GE(loop.Now() - start, 3.0);
    EXPECT_EQ(Log(), std::vector<std::string>{kFirmwareLine});
    EXPECT_FALSE(ReceiverRun.InstallFailed);
  }
  // The recorded launcher would not see a loader, as loaders run as real processes, so the
  // script's own file is the evidence.
  EXPECT_FALSE(fs::exists(package->Path() / "ran.txt"));
  EXPECT_TRUE(started.empty());
}

// An abort answered Yes while the loader writes the firmware waits for it, and says so.
TEST_F(FirmwareTest, AnAbortWaitsForTheLoader) {
  UseUsb();
  ShipDownloadProgram();
  PackageFile("Source/New.tfd", kFirmware);
  // The file is written at the very end of the script, after the sleep, so its presence proves
  // that the abort waited for the loader to finish.
  config.SetLoader(config.Script("slow.sh", "sleep 0.3\necho finished > done.txt\n"));
  loop.When([] { return LoaderRunning(); }, [] { DoAbort(); });
  // The abort ends the program through this exception, which leaves DoLoadFw once the loader is
  // done.
  EXPECT_THROW(DoLoadFw("New.tfd"), EProcessExit);
  EXPECT_TRUE(package->Exists("done.txt")) << "the process ended before the loader";
  EXPECT_TRUE(Logged(kWaiting));
}

// Polls the process's entry under /proc every 10 ms, up to 500 times, so about five seconds at
// most. Signals take effect with some delay, and one look could come too early.
bool ProcessGone(const std::string& pid) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    // No readable line means that the process and its entry are gone.
    if (!std::getline(stat, line)) return true;
    // The program name stands in parentheses and may itself contain blanks or a closing one, so
    // the last ")" is searched for. In "4711 (sleep) Z 1" the state letter is two places after it.
    const auto close = line.rfind(')');
    // Z marks a process that has ended but has not been collected by its parent; it counts as
    // gone.
    if (close != std::string::npos && line.substr(close + 2, 1) == "Z") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The first termination signal waits like every ending; a second one ends the loader together
// with what it started.
TEST_F(FirmwareTest, ASecondTerminationSignalEndsTheLoadersGroup) {
  UseUsb();
  ShipDownloadProgram();
  PackageFile("Source/New.tfd", kFirmware);
  // The child's id is written to a temporary name and then renamed, so child.pid is complete as
  // soon as it exists. The final wait keeps the loader running until it is killed.
  config.SetLoader(
      config.Script("stuck.sh", "sleep 60 &\necho $! > child.tmp\nmv child.tmp child.pid\nwait\n"));
  const fs::path childPid = package->Path() / "child.pid";
  // The signal comes once the loader has started its child; the file appearing is no event of
  // the loop, so the first signal's handler looks for it itself.
  loop.When([] { return LoaderRunning(); },
            [&] {
              // Waits up to about five seconds in real time. A signal sent earlier could end the
              // loader before there is a child to check.
              for (int i = 0; i < 500 && !fs::exists(childPid); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
              WaitForLoaderOnTerminationSignal();
            });
  // The first signal logs the waiting message, and that message sets off the second, which fixes
  // their order.
  loop.When([] { return DisplayRun.LastMessage == kWaiting; },
            [] { WaitForLoaderOnTerminationSignal(); });
  // Returns normally here, unlike after an abort: killing the loader counts as a failed loader and
  // is logged as such.
  DoLoadFw("New.tfd");
  EXPECT_TRUE(Logged("Second termination signal - ending the firmware loader"));
  EXPECT_TRUE(
      Logged("Firmware loader " + FirmwareLoaderSetting() + " failed: killed by signal SIGKILL"));
  EXPECT_FALSE(LoaderRunning());
  const std::string child = package->Read("child.pid");
  // The id is cut at the line end that echo added, as it becomes part of a path. A child left
  // alone would sleep for a minute, far longer than ProcessGone waits.
  EXPECT_TRUE(ProcessGone(child.substr(0, child.find('\n')))) << "the loader's own child survived";
}

TEST_F(FirmwareTest, FtpUploadsIntoTheFirmwareFolder) {
  TFakeFtpClient& server = UseFtp();
  server.Folders.insert("/firmware");
  ShipDownloadProgram();
  PackageFile("Source/New.tfd", kFirmware);
  DoLoadFw("New.tfd");
  // The file goes up unchanged under its own name, without the Source folder it came from.
  EXPECT_EQ(server.Files["/firmware/New.tfd"], kFirmware);
  EXPECT_EQ(Log(), (std::vector<std::string>{kFirmwareLine, "Firmware download initiated"}));
  EXPECT_FALSE(ReceiverRun.InstallFailed);
  EXPECT_TRUE(started.empty());
}

TEST_F(FirmwareTest, FtpFailures) {
  TFakeFtpClient& server = UseFtp();
  ShipDownloadProgram();
  PackageFile("Source/New.tfd", kFirmware);
  // The fake server refuses an upload into a folder it does not have by returning false, which
  // gives the plain failure message.
  DoLoadFw("New.tfd");  // the server has no /firmware folder
  EXPECT_EQ(Log(), (std::vector<std::string>{kFirmwareLine, "Firmware download initiated",
                                             "Firmware download failure"}));
  EXPECT_TRUE(ReceiverRun.InstallFailed);

  DisplayRun.LogLineCount = 0;
  // Now the server raises instead of returning false, and the log must tell the two kinds of
  // failure apart. InstallFailed is still set from the first call, so just the log is compared.
  server.Throws = true;
  DoLoadFw("New.tfd");
  EXPECT_EQ(Log(), (std::vector<std::string>{kFirmwareLine, "Firmware download initiated",
                                             "Firmware download exception failure"}));
}

TEST_F(FirmwareTest, FtpTestModeShowsTheMessageButUploadsNothing) {
  ReceiverRun.TestMode = true;
  TFakeFtpClient& server = UseFtp();
  // With the folder in place an upload would succeed, so its absence below is due to test mode.
  server.Folders.insert("/firmware");
  ShipDownloadProgram();
  PackageFile("Source/New.tfd", kFirmware);
  DoLoadFw("New.tfd");
  EXPECT_EQ(Log(), (std::vector<std::string>{kFirmwareLine, "Firmware download initiated"}));
  // Looked up with count because the index operator would add the very entry whose absence is
  // being checked.
  EXPECT_EQ(server.Files.count("/firmware/New.tfd"), 0u);
}

}  // namespace
