// Whole scripts over USB: the run, the facade and the file actions over the component and the
// simulated receiver, with real transfer threads.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "UsbTestSupport.h"
#include "UserConfig.h"
#include "app/Program.h"
#include "receiver/UsbComponentAdapter.h"
#include "receiver/UsbComponentOps.h"
#include "ui/MainForm.h"
#include "usb/EventHandler.h"
#include "util/ReplacementName.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

const char* const kParked =
    "Unable to find Toppy - check Toppy is on, USB cable connected, and ALTAIR has been closed";

class UsbScriptTest : public TUsbRunTest {
 protected:
  void SetUp() override {
    TUsbRunTest::SetUp();
    PackageFile("Install Success.txt", "All done\r\n");
    PackageFile("Install Error.txt", "Something failed\r\n");
  }
  void Run(const std::string& script) {
    PackageFile("Stowmaster.cfg", script);
    RunInstall();
  }
  bool Logged(const std::string& line) const { return CountLogged(line) > 0; }
  long CountLogged(const std::string& line) const {
    const auto log = Log();
    return std::count(log.begin(), log.end(), line);
  }
  std::string Outcome() const {
    const auto& lines = form->Memo->Lines();
    return lines.empty() || !form->Memo->Visible() ? std::string() : lines.front();
  }
  std::string Read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Dump() const {
    std::string text;
    for (const auto& line : Log()) text += line + "\n";
    return text;
  }
};

TEST_F(UsbScriptTest, CopiesUpDownAndAcrossWithWildcardsAndNoOverwrite) {
  PackageFile("Source/A.tap", std::string(150000, 'a'));
  PackageFile("Source/B.tap", "bb");
  PackageFile("Source/Notes.txt", "not a tap");
  fs::create_directories(OnDisk("ProgramFiles/Old"));
  std::ofstream(OnDisk("ProgramFiles/Kept.ini")) << "receiver's own";
  PackageFile("Source/Kept.ini", "package's");
  ASSERT_TRUE(sim.Plug());
  Run("MkDir: \\ProgramFiles\\Sub\\\r\n"
      "CopyFile: *.tap to \\ProgramFiles\\Sub\\\r\n"
      "CopyFile: Kept.ini to \\ProgramFiles\\ :NoOverwrite\r\n"
      "CopyFile: #:\\ProgramFiles\\Sub\\A*.tap to A_back.tap\r\n"
      "CopyFile: #:\\ProgramFiles\\Sub\\B.tap to \\ProgramFiles\\Other\\\r\n"
      "RmDir: \\ProgramFiles\\Old\r\n"
      "DeleteFile: \\ProgramFiles\\Sub\\B.tap\r\n"
      "ResetToppy:\r\n");
  SCOPED_TRACE(Dump());

  EXPECT_TRUE(Logged("Succesfully made directory \"#:\\ProgramFiles\\Sub\""));
  EXPECT_TRUE(Logged("Successfully copied \"A.tap\" to \"#:\\ProgramFiles\\Sub\\A.tap\""));
  EXPECT_TRUE(Logged("Successfully copied \"B.tap\" to \"#:\\ProgramFiles\\Sub\\B.tap\""));
  EXPECT_FALSE(fs::exists(OnDisk("ProgramFiles/Sub/Notes.txt")));
  EXPECT_EQ(Read(OnDisk("ProgramFiles/Sub/A.tap")), std::string(150000, 'a'));
  EXPECT_TRUE(Logged("#:\\ProgramFiles\\Kept.ini already exists and not overwritten"));
  EXPECT_EQ(Read(OnDisk("ProgramFiles/Kept.ini")), "receiver's own");
  EXPECT_EQ(Read(package->Path() / "A_back.tap"), std::string(150000, 'a'));
  // Receiver to receiver goes through the temporary file, which does not stay.
  EXPECT_TRUE(
      Logged("Successfully copied \"B.tap\" to \"" + ReceiverRun.AppDir + "Stowmaster.temp\""));
  EXPECT_FALSE(fs::exists(package->Path() / "Stowmaster.temp"));
  EXPECT_TRUE(Logged("Error: Destination directory \"#:\\ProgramFiles\\Other\" does not exist"));
  EXPECT_TRUE(Logged("Succesfully deleted directory \"#:\\ProgramFiles\\Old\""));
  EXPECT_FALSE(fs::exists(OnDisk("ProgramFiles/Old")));
  EXPECT_TRUE(Logged("Successfully deleted \"#:\\ProgramFiles\\Sub\\B.tap\""));
  EXPECT_TRUE(Logged("Toppy has been instructed to reboot"));
  EXPECT_EQ(RunUsbComponent(), nullptr) << "closed at the end";
  EXPECT_EQ(Outcome(), "Something failed") << "the copy to a missing folder failed the run";
}

TEST_F(UsbScriptTest, ReceiverToReceiverIntoAnExistingFolder) {
  fs::create_directories(OnDisk("ProgramFiles/Other"));
  std::ofstream(OnDisk("ProgramFiles/A.tap")) << "from the receiver";
  ASSERT_TRUE(sim.Plug());
  Run("CopyFile: #:\\ProgramFiles\\A.tap to \\ProgramFiles\\Other\\\r\n");
  SCOPED_TRACE(Dump());
  EXPECT_EQ(Read(OnDisk("ProgramFiles/Other/A.tap")), "from the receiver");
  EXPECT_TRUE(
      Logged("Successfully copied \"Stowmaster.temp\" to \"#:\\ProgramFiles\\Other\\A.tap\""));
  EXPECT_EQ(Outcome(), "All done");
}

TEST_F(UsbScriptTest, ACopyCutOffByRemovalFailsAndTheRunGoesOn) {
  PackageFile("Source/Big.tap", std::string(2000000, 'b'));
  ASSERT_TRUE(sim.Plug());
  sim.SetFault("remove-during-transfer");
  Run("CopyFile: Big.tap to \\ProgramFiles\\\r\n"
      "MkDir: \\ProgramFiles\\After\r\n");
  SCOPED_TRACE(Dump());
  EXPECT_TRUE(Logged("Failure during copy of \"Big.tap\" to \"#:\\ProgramFiles\\Big.tap\""));
  EXPECT_TRUE(Logged("About to process line: MkDir: \\ProgramFiles\\After"));
  EXPECT_TRUE(Logged("Error: Failed to make directory \"#:\\ProgramFiles\\After\""));
  EXPECT_TRUE(form->CloseButton->Visible());
  EXPECT_EQ(Outcome(), "Something failed");
}

const std::string kGoodOld = "the good old copy";
// A firmware file as the receivers' loaders take one: 00 08, the system id 456 in bytes 4 and 5.
const std::string kFirmware = std::string("\x00\x08\x00\x00\x01\xC8", 6) + "image";

struct TCutCopyCase {
  const char* Name;
  const char* Fault;
  bool Across;  // receiver to receiver, else up from the package
};

class UsbCutCopyTest : public UsbScriptTest, public ::testing::WithParamInterface<TCutCopyCase> {};

// The upload is cut while under way: the file it was to replace stays byte for byte.
TEST_P(UsbCutCopyTest, LeavesTheOldFileByteForByte) {
  const std::string big(2000000, 'n');
  fs::create_directories(OnDisk("ProgramFiles/Sub"));
  std::ofstream(OnDisk("ProgramFiles/Sub/Big.tap"), std::ios::binary) << kGoodOld;
  if (GetParam().Across)
    std::ofstream(OnDisk("ProgramFiles/Big.tap"), std::ios::binary) << big;
  else
    PackageFile("Source/Big.tap", big);
  ASSERT_TRUE(sim.Plug());
  sim.SetFault(GetParam().Fault);
  Run(GetParam().Across ? "CopyFile: #:\\ProgramFiles\\Big.tap to \\ProgramFiles\\Sub\\\r\n"
                        : "CopyFile: Big.tap to \\ProgramFiles\\Sub\\\r\n");
  SCOPED_TRACE(Dump());
  const std::string name = GetParam().Across ? "Stowmaster.temp" : "Big.tap";
  EXPECT_TRUE(
      Logged("Failure during copy of \"" + name + "\" to \"#:\\ProgramFiles\\Sub\\Big.tap\""));
  EXPECT_EQ(Read(OnDisk("ProgramFiles/Sub/Big.tap")), kGoodOld);
  EXPECT_FALSE(fs::exists(package->Path() / "Stowmaster.temp"));
  for (const auto& line : Log()) EXPECT_EQ(line.find("left on the receiver"), std::string::npos);
  EXPECT_EQ(Outcome(), "Something failed");
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, UsbCutCopyTest,
    ::testing::Values(TCutCopyCase{"UnpluggedDuringUpload", "remove-during-upload", false},
                      TCutCopyCase{"DiskFullDuringUpload", "disk-full", false},
                      TCutCopyCase{"UnpluggedDuringAcrossCopy", "remove-during-upload", true},
                      TCutCopyCase{"DiskFullDuringAcrossCopy", "disk-full", true}),
    [](const auto& info) { return std::string(info.param.Name); });

// The free space is asked once for the statement, and each upload it starts takes its share: a
// file that cannot fit beside the one it replaces is not started, and nothing is deleted for it.
TEST_F(UsbScriptTest, AFileThatCannotFitIsNotStarted) {
  PackageFile("Source/C1.tap", std::string(40000, '1'));
  PackageFile("Source/C2.tap", std::string(40000, '2'));
  PackageFile("Source/Huge.tap", std::string(100000, 'h'));
  std::ofstream(OnDisk("ProgramFiles/Huge.tap")) << kGoodOld;
  ASSERT_TRUE(sim.Plug());
  sim.SetFault("low-space");  // 64 KiB free
  Run("CopyFile: Huge.tap to \\ProgramFiles\\\r\n"
      "CopyFile: C*.tap to \\ProgramFiles\\\r\n"
      "CopyFile: C2.tap to \\ProgramFiles\\\r\n");
  SCOPED_TRACE(Dump());
  EXPECT_TRUE(Logged("Copying \"Huge.tap\" to \"#:\\ProgramFiles\\Huge.tap\""));
  EXPECT_TRUE(Logged("Error: Failed to copy \"Huge.tap\" to \"#:\\ProgramFiles\\Huge.tap\""));
  EXPECT_EQ(Read(OnDisk("ProgramFiles/Huge.tap")), kGoodOld);
  EXPECT_EQ(NamesIn(OnDisk("ProgramFiles")),
            (std::set<std::string>{"C1.tap", "C2.tap", "Huge.tap"}));
  // What was known to be left is close to each of these: the receiver is asked again each time,
  // and the simulator's disk still has its 64 KiB.
  EXPECT_TRUE(Logged("Successfully copied \"C1.tap\" to \"#:\\ProgramFiles\\C1.tap\""));
  EXPECT_EQ(CountLogged("Successfully copied \"C2.tap\" to \"#:\\ProgramFiles\\C2.tap\""), 2);
  EXPECT_EQ(Read(OnDisk("ProgramFiles/C2.tap")), std::string(40000, '2'));
}

// A receiver that refuses the rename after the old file was deleted: the file goes up again
// under its own name, and the copy ends well with nothing left beside it, this one and the next.
TEST_F(UsbScriptTest, ARefusedRenameAfterTheDeleteStillEndsWhole) {
  PackageFile("Source/A.tap", "new and short");
  PackageFile("Source/B.tap", "another");
  std::ofstream(OnDisk("ProgramFiles/A.tap")) << "an older and much longer file";
  std::ofstream(OnDisk("ProgramFiles/B.tap")) << "an older and much longer file";
  ASSERT_TRUE(sim.Plug());
  sim.SetFault("refuse-rename");
  Run("CopyFile: A.tap to \\ProgramFiles\\\r\nCopyFile: B.tap to \\ProgramFiles\\\r\n");
  SCOPED_TRACE(Dump());
  EXPECT_TRUE(Logged("Successfully copied \"A.tap\" to \"#:\\ProgramFiles\\A.tap\""));
  EXPECT_TRUE(Logged("Successfully copied \"B.tap\" to \"#:\\ProgramFiles\\B.tap\""));
  EXPECT_EQ(Read(OnDisk("ProgramFiles/A.tap")), "new and short");
  EXPECT_EQ(Read(OnDisk("ProgramFiles/B.tap")), "another");
  EXPECT_EQ(NamesIn(OnDisk("ProgramFiles")), (std::set<std::string>{"A.tap", "B.tap"}));
  for (const auto& line : Log())
    EXPECT_EQ(line.find("was left on the receiver"), std::string::npos);
  EXPECT_EQ(Outcome(), "All done");
}

// Unplugged after the old file was deleted and before the new one took its name: the log says
// where the whole new file is.
TEST_F(UsbScriptTest, ACutBeforeTheRenameNamesTheWholeNewFile) {
  PackageFile("Source/A.tap", "new");
  std::ofstream(OnDisk("ProgramFiles/A.tap")) << kGoodOld;
  ASSERT_TRUE(sim.Plug());
  sim.SetFault("remove-at-rename");
  Run("CopyFile: A.tap to \\ProgramFiles\\\r\n");
  SCOPED_TRACE(Dump());
  const std::set<std::string> names = NamesIn(OnDisk("ProgramFiles"));
  ASSERT_EQ(names.size(), 1u);
  const std::string left = *names.begin();
  EXPECT_TRUE(IsReplacementNameOf(left, "A.tap")) << left;
  const auto log = Log();
  const auto failed = std::find(log.begin(), log.end(),
                                "Failure during copy of \"A.tap\" to \"#:\\ProgramFiles\\A.tap\"");
  ASSERT_NE(failed, log.end());
  ASSERT_NE(failed + 1, log.end());
  EXPECT_EQ(failed[1],
            "The complete new file was left on the receiver as \"#:\\ProgramFiles\\" + left + "\"");
  EXPECT_EQ(Read(OnDisk("ProgramFiles/" + left)), "new");
}

TEST_F(UsbScriptTest, AParkedRunResumesWhenTheReceiverIsPluggedIn) {
  PackageFile("Source/A.tap", "a");
  Run("CopyFile: A.tap to \\ProgramFiles\\\r\n");
  ASSERT_TRUE(Logged(kParked)) << Dump();
  EXPECT_TRUE(UsbRun.WaitingForReceiver);
  EXPECT_TRUE(form->CloseButton->Visible());
  EXPECT_NE(RunUsbComponent(), nullptr) << "the link stays open while parked";
  loop.Advance(5);
  EXPECT_TRUE(UsbRun.WaitingForReceiver) << "polling finds nothing yet";

  ASSERT_TRUE(sim.Plug());
  WaitFor([] { return !UsbRun.WaitingForReceiver && MainForm->CloseButton->Visible(); });
  SCOPED_TRACE(Dump());
  EXPECT_TRUE(Logged("Topfield device found. Ready to proceed."));
  EXPECT_TRUE(Logged("Successfully copied \"A.tap\" to \"#:\\ProgramFiles\\A.tap\""));
  EXPECT_EQ(Read(OnDisk("ProgramFiles/A.tap")), "a");
  EXPECT_FALSE(ReceiverRun.InstallFailed);
  EXPECT_EQ(Outcome(), "All done");
  loop.ProcessPendingEvents();
  EXPECT_EQ(RunUsbComponent(), nullptr);
}

TEST_F(UsbScriptTest, AReceiverFoundWhileTheCheckIsStillReportingResumesTheRun) {
  PackageFile("Source/A.tap", "a");
  // Plugged in while the check's failure message waits for the one before it to end.
  loop.When([] { return DisplayRun.LastMessage == kParked; }, [this] { sim.Plug(); });
  Run("CopyFile: A.tap to \\ProgramFiles\\\r\n");
  WaitFor([] { return !UsbRun.WaitingForReceiver && MainForm->CloseButton->Visible(); });
  SCOPED_TRACE(Dump());
  ASSERT_TRUE(Logged(kParked));
  const auto log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "Topfield device found. Ready to proceed."), 1)
      << "found once, before the run had parked";
  EXPECT_TRUE(Logged("Successfully copied \"A.tap\" to \"#:\\ProgramFiles\\A.tap\""));
  EXPECT_EQ(Outcome(), "All done");
}

// Found means answered: a receiver that opens but never answers READY is not reported, and the
// run parks until it does answer.
TEST_F(UsbScriptTest, AReceiverThatDoesNotAnswerIsNotFoundUntilItDoes) {
  PackageFile("Source/A.tap", "a");
  ASSERT_TRUE(sim.Plug());
  ASSERT_TRUE(sim.SetFault("no-reply"));
  Run("CopyFile: A.tap to \\ProgramFiles\\\r\n");
  ASSERT_TRUE(Logged(kParked)) << Dump();
  EXPECT_FALSE(Logged("Topfield device found. Ready to proceed.")) << Dump();
  loop.Advance(3);
  EXPECT_TRUE(UsbRun.WaitingForReceiver);

  ASSERT_TRUE(sim.SetFault("none"));
  WaitFor([] { return !UsbRun.WaitingForReceiver && MainForm->CloseButton->Visible(); });
  SCOPED_TRACE(Dump());
  EXPECT_TRUE(Logged("Successfully copied \"A.tap\" to \"#:\\ProgramFiles\\A.tap\""));
  EXPECT_EQ(Outcome(), "All done");
}

// Why a plugged-in receiver cannot be opened comes in one line before the check's own report,
// and only once while the run waits.
class UsbOpenProblemTest
    : public UsbScriptTest,
      public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(UsbOpenProblemTest, IsExplainedBeforeTheCheckFails) {
  const auto& [fault, text] = GetParam();
  ASSERT_TRUE(sim.Plug());
  ASSERT_TRUE(sim.SetFault(fault));
  Run("MkDir: \\ProgramFiles\\Sub\r\n");
  loop.Advance(3);
  SCOPED_TRACE(Dump());
  const auto log = Log();
  const auto said = std::find(log.begin(), log.end(), text);
  ASSERT_NE(said, log.end());
  EXPECT_LT(said, std::find(log.begin(), log.end(), kParked));
  EXPECT_EQ(std::count(log.begin(), log.end(), text), 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, UsbOpenProblemTest,
                         ::testing::Values(std::pair{"busy", kUsbBusyText},
                                           std::pair{"access-denied", kUsbAccessDeniedText}),
                         [](const auto& info) {
                           return info.index == 0 ? "Busy" : "AccessDenied";
                         });

TEST_F(UsbScriptTest, APackagesOwnLibraryIsNeverLoaded) {
  const fs::path mark = package->Path() / "mark";
  setenv("STOWMASTER_TEST_HOSTILE_MARK", mark.c_str(), 1);
  fs::copy_file(HOSTILE_LIBRARY_PATH, package->Path() / "XP.DLL");
  ASSERT_TRUE(sim.Plug());
  Run("MkDir: \\ProgramFiles\\Sub\r\n");
  EXPECT_FALSE(fs::exists(mark)) << "the package's library was loaded";
  EXPECT_TRUE(
      Logged("The package's own \"XP.DLL\" was not loaded: Stowmaster uses only its "
             "installed USB library"))
      << Dump();
  EXPECT_TRUE(fs::is_directory(disk / "ProgramFiles/Sub")) << "the installed library did the run";
  // The fixture itself is sound: loading the file does leave the mark.
  void* handle = dlopen((package->Path() / "XP.DLL").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  EXPECT_TRUE(fs::exists(mark));
  unsetenv("STOWMASTER_TEST_HOSTILE_MARK");
}

TEST_F(UsbScriptTest, NoLibraryMeansNoRun) {
  setenv(kUsbLibraryVariable, (package->Path() / "nowhere.so").c_str(), 1);
  Run("MkDir: \\ProgramFiles\\Sub\r\n");
  EXPECT_TRUE(Logged("Cannot find TFDLL.DLL."));
  EXPECT_FALSE(Logged("About to process line: MkDir: \\ProgramFiles\\Sub"));
}

// No loader of the user's: the statement fails, nothing takes the receiver over and the copy
// after it still reaches the receiver. A loader named by the package is not run.
TEST_F(UsbScriptTest, FirmwareWithoutALoaderFailsAndACopyStillWorks) {
  TUserConfig config;
  PackageFile("Source/New.tfd", kFirmware);
  PackageFile("Source/A.tap", "a");
  PackageFile("TFDN_USB.exe", "program");
  // Run, it would leave ran.txt in the package folder.
  PackageFile("Stowmaster.ini",
              "[Comms Settings]\r\nMode=0\r\n[Application Settings]\r\nNoConfigScreens=1\r\n"
              "[Firmware]\r\nLoader=touch ran.txt {firmware}\r\n");
  ASSERT_TRUE(sim.Plug());
  Run("LoadFw: New.tfd\r\n"
      "CopyFile: A.tap to \\ProgramFiles\\\r\n");
  SCOPED_TRACE(Dump());
  EXPECT_TRUE(
      Logged("A firmware loader named in the package's Stowmaster.ini is ignored: only your own "
             "settings name one"));
  EXPECT_TRUE(Logged(
      "Firmware cannot be loaded over direct USB on this system - load it over FTP or name a "
      "firmware loader (see the user guide)"));
  EXPECT_FALSE(fs::exists(package->Path() / "ran.txt"));
  EXPECT_TRUE(Logged("Successfully copied \"A.tap\" to \"#:\\ProgramFiles\\A.tap\""));
  EXPECT_EQ(Read(OnDisk("ProgramFiles/A.tap")), "a");
  EXPECT_EQ(Outcome(), "Something failed");
}

// The user's loader gets the receiver to itself: the link is closed before it starts, and its
// output is in the log.
TEST_F(UsbScriptTest, FirmwareGoesToTheUsersLoader) {
  TUserConfig config;
  PackageFile("Source/New fw.tfd", kFirmware);
  PackageFile("TFDN_USB.exe", "program");
  config.SetLoader(config.Script("loader.sh", "echo \"writing $1\"\n") + " {firmware}");
  ASSERT_TRUE(sim.Plug());
  Run("LoadFw: New fw.tfd\r\n");
  SCOPED_TRACE(Dump());
  EXPECT_TRUE(Logged("writing " + (package->Path() / "Source" / "New fw.tfd").string()));
  EXPECT_TRUE(Logged("Firmware file for system id 456 (TF5800PVR)"));
  EXPECT_TRUE(Logged("Firmware handed over to loader.sh"));
  EXPECT_EQ(RunUsbComponent(), nullptr);
  EXPECT_EQ(Outcome(), "All done");
}

// Whole runs with the user's loader: its status decides the run's outcome. A loader that
// cannot be started leaves the link open, so a copy after it still works.
struct TLoaderCase {
  const char* Name;
  const char* Body;    // the loader script; null: the setting names a program that is missing
  const char* Status;  // after "failed: "; null for a hand-over
};

class UsbLoaderTest : public UsbScriptTest, public ::testing::WithParamInterface<TLoaderCase> {};

TEST_P(UsbLoaderTest, TheLoadersStatusDecidesTheRun) {
  const TLoaderCase& c = GetParam();
  TUserConfig config;
  PackageFile("Source/New.tfd", kFirmware);
  PackageFile("Source/A.tap", "a");
  PackageFile("TFDN_USB.exe", "program");
  const std::string setting =
      (c.Body ? config.Script("loader.sh", c.Body) : std::string("/no/such/loader")) +
      " {firmware}";
  config.SetLoader(setting);
  const bool startable = c.Body != nullptr;
  ASSERT_TRUE(sim.Plug());
  // Once a loader has started it has the receiver, and the link stays closed.
  Run(std::string("LoadFw: New.tfd\r\n") +
      (startable ? "" : "CopyFile: A.tap to \\ProgramFiles\\\r\n"));
  SCOPED_TRACE(Dump());
  if (c.Status == nullptr)
    EXPECT_TRUE(Logged("Firmware handed over to loader.sh"));
  else
    EXPECT_TRUE(Logged("Firmware loader " + setting + " failed: " + c.Status));
  EXPECT_EQ(Outcome(), c.Status == nullptr ? "All done" : "Something failed");
  EXPECT_EQ(fs::exists(OnDisk("ProgramFiles/A.tap")), !startable);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, UsbLoaderTest,
    ::testing::Values(TLoaderCase{"Exit0", "exit 0\n", nullptr},
                      TLoaderCase{"Exit3", "exit 3\n", "exit status 3"},
                      TLoaderCase{"Killed", "kill -KILL $$\n", "killed by signal SIGKILL"},
                      TLoaderCase{"Missing", nullptr, "could not be started: not found"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The facade over a receiver whose listing holds an entry with an impossible time.
TEST_F(UsbScriptTest, AnImpossibleEntryTimeIsAFacadeFailureNotAnEnd) {
  TScriptedReceiver& script = TScriptedReceiver::Current();
  SetUsbComponentFactory([&script](const TLinkSettings&) {
    auto receiver = script.MakeReceiver(false);
    script.present = true;
    return MakeUsbComponent(receiver);
  });
  script.Queue(script.Packet(UsbCommand::kReplyOk));  // turbo at connect
  script.QueueListing({{"ProgramFiles", 1}});         // the check
  // The free space, asked once the link answers: 1 GiB of 2 GiB, high byte first.
  script.Queue(script.Packet(UsbCommand::kDiskSizeReply, {0, 0x20, 0, 0, 0, 0x10, 0, 0}));
  script.QueueListing({{"Bad.tap", 2, 0, 60369, 25, 0, 0}});
  Run("DeleteFile: \\ProgramFiles\\Bad.tap\r\n"
      "ShowMessage: still running\r\n");
  InstallUsbComponent();
  SCOPED_TRACE(Dump());
  EXPECT_TRUE(Logged("FileExists exception failure"));
  EXPECT_TRUE(Logged("still running"));
  EXPECT_TRUE(ReceiverRun.InstallFailed);
}

// --demo on a USB package: the simulated receiver is plugged in and the settings ask for the
// set-up screens, yet the run contacts nothing, shows no screen and leaves the settings alone.
TEST_F(UsbScriptTest, DemoOptionContactsNoReceiverAndLeavesTheSettings) {
  const std::string settings = "[Comms Settings]\r\nMode=0\r\n; the author's note\r\n";
  PackageFile("Stowmaster.ini", settings);
  PackageFile("Source/A.tap", "a");
  ASSERT_TRUE(sim.Plug());
  SetProgramDemoMode(true);
  Run("MkDir: \\ProgramFiles\\Sub\r\n"
      "CopyFile: A.tap to \\ProgramFiles\\Sub\\\r\n");
  SetProgramDemoMode(false);
  SCOPED_TRACE(Dump());

  EXPECT_TRUE(form->DemoLabel->Visible());
  EXPECT_EQ(form->DemoLabel->Caption(), "!!! In Demo Mode !!!");
  EXPECT_TRUE(Logged("Making directory \"#:\\ProgramFiles\\Sub\""));
  EXPECT_TRUE(Logged("Successfully copied \"A.tap\" to \"#:\\ProgramFiles\\Sub\\A.tap\""));
  EXPECT_FALSE(fs::exists(OnDisk("ProgramFiles/Sub")));
  EXPECT_EQ(RunUsbComponent(), nullptr);
  EXPECT_EQ(Read(package->Path() / "Stowmaster.ini"), settings);
  EXPECT_EQ(Outcome(), "All done");
}

}  // namespace
