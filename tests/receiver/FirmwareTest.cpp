// "LoadFw:": the firmware file and download program checks, and the hand-over by mode.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ReceiverTestFixture.h"
#include "receiver/Firmware.h"
#include "receiver/UsbLinkOps.h"
#include "toolkit/Shell.h"

namespace fs = std::filesystem;

namespace {

class FirmwareTest : public TReceiverTest {
 protected:
  void SetUp() override {
    TReceiverTest::SetUp();
    SetShellLauncher([this](const TShellRequest& request) {
      started.push_back(request);
      return 42;
    });
  }
  void ShipDownloadProgram() { PackageFile("TFDN_USB.exe", "#!/bin/sh\n"); }

  std::vector<TShellRequest> started;
};

TEST_F(FirmwareTest, InvalidFirmwareFiles) {
  ShipDownloadProgram();
  PackageFile("Source/New.TFD", "fw");
  PackageFile("Source/New.tfd.tfd", "fw");
  PackageFile("Source/New.tfd.bak", "fw");
  PackageFile("Elsewhere.tfd", "fw");  // a bare name is looked for in Source only
  // A firmware file outside the package, reached through a link or "..", is never sent.
  ScratchFolder outside;
  outside.Write("Outside.tfd", "the user's own file");
  std::filesystem::create_symlink(outside.Path() / "Outside.tfd",
                                  package->Path() / "Source/Linked.tfd");
  const std::string dots = "..\\" + outside.Path().filename().string() + "\\Outside.tfd";
  for (int mode : {0, 1}) {
    ReceiverRun.CommsMode = mode;
    for (const std::string argument : {"New.TFD", "New.tfd.tfd", "New.tfd.bak", "Missing.tfd",
                                       "Elsewhere.tfd", "Source\\", "Linked.tfd", dots.c_str()}) {
      SCOPED_TRACE(std::to_string(mode) + " " + argument);
      ReceiverRun.InstallFailed = false;
      DisplayRun.LogLineCount = 0;
      DoLoadFw(argument);
      EXPECT_EQ(Log(), std::vector<std::string>{"Invalid/Missing firmware file"});
      EXPECT_TRUE(ReceiverRun.InstallFailed);
    }
  }
  EXPECT_TRUE(started.empty());
}

TEST_F(FirmwareTest, MissingDownloadProgramStopsEveryMode) {
  PackageFile("Source/New.tfd", "fw");
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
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
  PackageFile("Source/New.tfd", "fw");
  PackageFile("Firmware/Other.tfd", "fw");
  DoLoadFw("New.tfd");
  DoLoadFw("firmware\\other.tfd");  // a path with a separator is taken as written
  EXPECT_TRUE(Log().empty());
  EXPECT_FALSE(ReceiverRun.InstallFailed);
  EXPECT_TRUE(started.empty());
}

TEST_F(FirmwareTest, UsbClosesTheLinkWaitsAndStartsTheProgram) {
  UseUsb();
  ShipDownloadProgram();
  PackageFile("Source/New.tfd", "fw");
  const double start = loop.Now();
  DoLoadFw("New.tfd");
  EXPECT_EQ(UsbLink(), nullptr);
  EXPECT_FALSE(ReceiverRun.LinkOpen);
  EXPECT_GE(loop.Now() - start, 3.0);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].File, AppDir() + "TFDN_USB.exe");
  EXPECT_EQ(started[0].Parameters, AppDir() + "Source/New.tfd");
  EXPECT_EQ(started[0].Folder, AppDir());
  EXPECT_TRUE(Log().empty());
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}

TEST_F(FirmwareTest, UsbTestModeClosesTheLinkButStartsNothing) {
  ReceiverRun.TestMode = true;
  UseUsb();
  ShipDownloadProgram();
  PackageFile("Source/New.tfd", "fw");
  const double start = loop.Now();
  DoLoadFw("New.tfd");
  EXPECT_EQ(UsbLink(), nullptr);
  EXPECT_GE(loop.Now() - start, 3.0);
  EXPECT_TRUE(started.empty());
}

// The download program is started for real, without a shell: its one argument is the firmware
// path, blanks and all, and it runs in the program's folder.
TEST_F(FirmwareTest, DownloadProgramReallyStartsWithThePathAsOneArgument) {
  ResetShellLauncher();
  UseUsb();
  PackageFile("TFDN_USB.exe",
              "#!/bin/sh\n"
              "printf '%s\\n' \"$#\" \"$1\" \"$(pwd)\" > started.tmp\n"
              "mv started.tmp started.txt\n");
  chmod((package->Path() / "TFDN_USB.exe").c_str(), 0755);
  PackageFile("Source/Receiver Firmware/TF5800 v5.tfd", "fw");
  DoLoadFw("Source\\receiver firmware\\TF5800 v5.tfd");
  const fs::path record = package->Path() / "started.txt";
  for (int i = 0; i < 200 && !fs::exists(record); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(fs::exists(record)) << "TFDN_USB.exe did not run";
  std::ifstream in(record);
  std::string count, argument, folder;
  std::getline(in, count);
  std::getline(in, argument);
  std::getline(in, folder);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(argument, "Source/Receiver Firmware/TF5800 v5.tfd");
  EXPECT_EQ(fs::canonical(folder), fs::canonical(package->Path()));
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}

TEST_F(FirmwareTest, FtpUploadsIntoTheFirmwareFolder) {
  TFakeFtpClient& server = UseFtp();
  server.Folders.insert("/firmware");
  ShipDownloadProgram();
  PackageFile("Source/New.tfd", "firmware image");
  DoLoadFw("New.tfd");
  EXPECT_EQ(server.Files["/firmware/New.tfd"], "firmware image");
  EXPECT_EQ(Log(), std::vector<std::string>{"Firmware download initiated"});
  EXPECT_FALSE(ReceiverRun.InstallFailed);
  EXPECT_TRUE(started.empty());
}

TEST_F(FirmwareTest, FtpFailures) {
  TFakeFtpClient& server = UseFtp();
  ShipDownloadProgram();
  PackageFile("Source/New.tfd", "firmware image");
  DoLoadFw("New.tfd");  // the server has no /firmware folder
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"Firmware download initiated", "Firmware download failure"}));
  EXPECT_TRUE(ReceiverRun.InstallFailed);

  DisplayRun.LogLineCount = 0;
  server.Throws = true;
  DoLoadFw("New.tfd");
  EXPECT_EQ(Log(), (std::vector<std::string>{"Firmware download initiated",
                                             "Firmware download exception failure"}));
}

TEST_F(FirmwareTest, FtpTestModeShowsTheMessageButUploadsNothing) {
  ReceiverRun.TestMode = true;
  TFakeFtpClient& server = UseFtp();
  server.Folders.insert("/firmware");
  ShipDownloadProgram();
  PackageFile("Source/New.tfd", "firmware image");
  DoLoadFw("New.tfd");
  EXPECT_EQ(Log(), std::vector<std::string>{"Firmware download initiated"});
  EXPECT_EQ(server.Files.count("/firmware/New.tfd"), 0u);
}

}  // namespace
