// The receiver facade: dispatch by mode, the shield around every link call, the link's life.
#include <functional>

#include "ReceiverTestFixture.h"
#include "receiver/ReceiverFacade.h"
#include "receiver/UsbComponentOps.h"

namespace {

using TReceiverLinkTest = TReceiverTest;

// One link call with its arguments bound in. Nothing runs until call() is invoked, so the table
// can be built before there is a link and serve USB and FTP alike.
struct TShieldCase {
  const char* operation;
  std::function<bool()> call;
  const char* message;
  // What the caller gets when the link throws: true from the two existence tests and the two
  // folder calls, false from delete and copy. A true here is no answer from the receiver;
  // InstallFailed is what tells the difference.
  bool fixedResult;
};

const TShieldCase kShieldCases[] = {
    {"DirectoryExists", [] { return ToppyDirectoryExists("#:\\ProgramFiles"); },
     "DirectoryExists exception failure", true},
    {"FileExists", [] { return ToppyFileExists("#:\\ProgramFiles\\A.tap"); },
     "FileExists exception failure", true},
    {"CreateDir", [] { return ToppyCreateDir("#:\\ProgramFiles\\New"); },
     "CreateDir exception failure", true},
    {"RemoveDir", [] { return ToppyRemoveDir("#:\\ProgramFiles\\Old"); },
     "RemoveDir exception failure", true},
    {"DeleteFile", [] { return ToppyDeleteFile("#:\\ProgramFiles\\A.tap"); },
     "Delete file exception failure", false},
    {"CopyFile", [] { return ToppyCopyFile("Source/A.tap", "#:\\ProgramFiles\\A.tap"); },
     "File copy exception failure", false},
};

// Expects the current link to be open and set to throw, and runs the whole table against it.
void ExpectShieldedFailures() {
  for (const auto& [operation, call, message, fixedResult] : kShieldCases) {
    SCOPED_TRACE(operation);
    // Flag and log are reset for each row. Otherwise the first failure would satisfy the flag
    // check of the later rows, and the line count would be 2 at the second row.
    ReceiverRun.InstallFailed = false;
    DisplayRun.LogLineCount = 0;
    EXPECT_EQ(call(), fixedResult);
    EXPECT_TRUE(ReceiverRun.InstallFailed);
    // An ASSERT, because the next line reads LogLines[0], which means something only if a line was
    // logged. A failure leaves the helper and skips the remaining rows.
    ASSERT_EQ(DisplayRun.LogLineCount, 1);
    EXPECT_EQ(DisplayRun.LogLines[0], message);
  }
}

// The fake starts to throw only after UseUsb has returned, so the link is opened normally and the
// failures belong to the calls in the table.
TEST_F(TReceiverLinkTest, UsbExceptionsBecomeMessagesAndFixedResults) {
  UseUsb().Throws = true;
  ExpectShieldedFailures();
}

TEST_F(TReceiverLinkTest, FtpExceptionsBecomeMessagesAndFixedResults) {
  UseFtp().Throws = true;
  ExpectShieldedFailures();
  EXPECT_TRUE(ReceiverRun.CopyFinished);  // an FTP copy is over when the call returns
}

// Without a component the two existence tests answer false, while a component that throws makes
// them answer true. The message and InstallFailed are the same in both cases, so a caller cannot
// tell them apart by these.
TEST_F(TReceiverLinkTest, ReleasedUsbComponentAnswersFalseWithTheFailureMessage) {
  UseUsb();
  CloseToppyLink();
  ASSERT_EQ(RunUsbComponent(), nullptr);
  EXPECT_FALSE(ToppyDirectoryExists("#:\\ProgramFiles"));
  EXPECT_FALSE(ToppyFileExists("#:\\ProgramFiles\\A.tap"));
  EXPECT_TRUE(Logged("DirectoryExists exception failure"));
  EXPECT_TRUE(Logged("FileExists exception failure"));
  EXPECT_TRUE(ReceiverRun.InstallFailed);
  ToppyReset();
  EXPECT_TRUE(Logged("Reboot exception failure"));
  EXPECT_FALSE(Logged("Toppy has been instructed to reboot"));
}

// No line here sets a mode, so the test relies on the one the fixture starts in. Each question to
// the receiver is answered false, but the copy is reported as a success.
TEST_F(TReceiverLinkTest, DemonstrationContactsNothingAndSimulatesTheCopy) {
  EXPECT_TRUE(CheckToppyComms());
  EXPECT_EQ(Log(), std::vector<std::string>{"Communicating with Toppy OK"});
  EXPECT_FALSE(ReceiverRun.LinkOpen);
  EXPECT_FALSE(ToppyDirectoryExists("#:\\ProgramFiles"));
  EXPECT_FALSE(ToppyFileExists("#:\\ProgramFiles\\A.tap"));
  EXPECT_FALSE(ToppyCreateDir("#:\\ProgramFiles\\New"));
  EXPECT_FALSE(ToppyDeleteFile("#:\\ProgramFiles\\A.tap"));

  ReceiverRun.CopyFinished = false;
  // An odd starting value, so that the 0 expected after ToppyCopyFile can only have been set by
  // that call.
  ReceiverRun.CopyProgress = 55;
  ASSERT_TRUE(ToppyCopyFile("Source/A.tap", "#:\\ProgramFiles\\A.tap"));
  EXPECT_EQ(ReceiverRun.CopyProgress, 0);
  const double start = loop.Now();
  // The limit of 20 in the loop condition ends the test if CopyFinished is never set; a complete
  // copy takes 10 steps.
  std::vector<int> steps;
  while (!ReceiverRun.CopyFinished && steps.size() < 20) steps.push_back(ToppyCopyProgress());
  EXPECT_EQ(steps, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  // Ten steps in 2.0 seconds of the loop's clock, so each progress call accounts for about 0.2.
  EXPECT_NEAR(loop.Now() - start, 2.0, 0.05);
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}

// Only the folder test shortens its path, and it accepts either kind of slash. With two
// backslashes at the end one is left, and the file test passes its trailing backslash on
// untouched.
TEST_F(TReceiverLinkTest, FolderTestDropsOneTrailingSeparator) {
  TFakeUsbComponent& link = UseUsb();
  ToppyDirectoryExists("#:\\ProgramFiles\\");
  ToppyDirectoryExists("#:/ProgramFiles/");
  ToppyDirectoryExists("#:\\ProgramFiles\\\\");
  ToppyFileExists("#:\\ProgramFiles\\");
  EXPECT_EQ(link.Calls,
            (std::vector<std::string>{
                "DirectoryExists #:\\ProgramFiles", "DirectoryExists #:/ProgramFiles",
                "DirectoryExists #:\\ProgramFiles\\", "FileExists #:\\ProgramFiles\\"}));
}

TEST_F(TReceiverLinkTest, AnyFileExistsAsksTheSideOfThePath) {
  TFakeUsbComponent& link = UseUsb();
  ReceiverFile("ProgramFiles/A.tap", "x");
  PackageFile("Source/Local.tap", "x");
  EXPECT_TRUE(AnyFileExists("#:\\ProgramFiles\\A.tap"));
  EXPECT_FALSE(AnyFileExists("#:\\ProgramFiles\\Local.tap"));
  // The local lookup accepts a backslash and any letter case: "source\local.TAP" finds
  // Source/Local.tap.
  EXPECT_TRUE(AnyFileExists(AppDir() + "source\\local.TAP"));
  EXPECT_FALSE(AnyFileExists(AppDir() + "A.tap"));
  // Two calls for four questions: the paths below AppDir() never reach the link.
  EXPECT_EQ(link.Calls.size(), 2u);
}

TEST_F(TReceiverLinkTest, UsbCheckNeedsTheLibraryAndTheReceiversFolder) {
  // The link is put together by hand instead of with UseUsb, because CheckToppyComms has to do the
  // opening itself. The factory hands out the fixture's own object, so the test can still change
  // Loaded and read Calls.
  usb = std::make_shared<TFakeUsbComponent>(receiverDisk.Path());
  SetUsbComponentFactory([this](const TLinkSettings&) { return usb; });
  ReceiverRun.CommsMode = CommsMode::Usb;
  ASSERT_TRUE(CreateToppyLink());
  usb->Loaded = false;
  EXPECT_FALSE(CheckToppyComms());
  EXPECT_EQ(Log(), (std::vector<std::string>{"Checking communication with the Toppy",
                                             "Cannot find TFDLL.DLL."}));

  DisplayRun.LogLineCount = 0;
  usb->Loaded = true;
  // The library is found now, but nothing has created ProgramFiles on the receiver's disk, so the
  // check fails one step later. The link it opened stays open.
  EXPECT_FALSE(CheckToppyComms());
  EXPECT_TRUE(ReceiverRun.LinkOpen);
  EXPECT_TRUE(Logged(
      "Unable to find Toppy - check Toppy is on, USB cable connected, and ALTAIR has been closed"));
  EXPECT_EQ(form->HelpLabel->Lines().back(),
            "If you correct the problem installation will proceed");
  // One start of the notification for two checks: the first check gave up on the missing library
  // before it touched the component. The folder is asked for without the "#:" marker.
  EXPECT_EQ(usb->Calls, (std::vector<std::string>{"StartDeviceNotification",
                                                  "DirectoryExists \\ProgramFiles"}));
}

TEST_F(TReceiverLinkTest, UsbCheckPassesWhenTheReceiverAnswers) {
  // Writing the file also creates ProgramFiles, the folder the check looks for; its content plays
  // no part.
  receiverDisk.Write("ProgramFiles/Keep.txt", "");
  usb = std::make_shared<TFakeUsbComponent>(receiverDisk.Path());
  SetUsbComponentFactory([this](const TLinkSettings&) { return usb; });
  ReceiverRun.CommsMode = CommsMode::Usb;
  ASSERT_TRUE(CreateToppyLink());
  EXPECT_TRUE(CheckToppyComms());
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "Checking communication with the Toppy", "Found TFDLL.DLL.",
                       "Checking communication with the Toppy", "Communicating with Toppy OK"}));
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}

// An answer that never came proves nothing: the check fails with its not-found message and
// never goes on to say the receiver answers.
TEST_F(TReceiverLinkTest, AnExceptionInTheCheckFolderTestFailsTheCheck) {
  // In the USB pass the folder exists, so the check can fail only through the exception and not
  // through a missing folder.
  receiverDisk.Write("ProgramFiles/Keep.txt", "");
  const std::pair<int, const char*> cases[] = {
      {1,
       "Unable to find Toppy - check Toppy is on, USB cable connected, and ALTAIR has been "
       "closed"},
      {2, "Unable to connect to Toppy - please check FTP settings and that Toppy is switched On"},
  };
  for (const auto& [mode, notFound] : cases) {
    SCOPED_TRACE(mode);
    if (mode == 1) UseUsb().Throws = true;
    // UseFtp starts with an empty log, so the messages checked below are from this pass and not
    // left over from the USB one.
    if (mode == 2) UseFtp().Throws = true;
    ReceiverRun.InstallFailed = false;
    EXPECT_FALSE(CheckToppyComms());
    EXPECT_TRUE(Logged("DirectoryExists exception failure"));
    EXPECT_TRUE(Logged(notFound));
    EXPECT_FALSE(Logged("Communicating with Toppy OK"));
    EXPECT_TRUE(ReceiverRun.InstallFailed);
    CloseToppyLink();
  }
}

// Covers a factory that is not set and one that throws. Both give false without a log line, so the
// caller has to report the failure itself; the FTP counterpart below logs one and sets
// InstallFailed.
TEST_F(TReceiverLinkTest, CreateWithoutAComponentFailsSilently) {
  SetUsbComponentFactory(nullptr);  // the program installs the real component at start
  ReceiverRun.CommsMode = CommsMode::Usb;
  EXPECT_FALSE(CreateToppyLink());
  SetUsbComponentFactory([](const TLinkSettings&) -> std::shared_ptr<TUsbComponentOps> {
    throw std::runtime_error("no");
  });
  EXPECT_FALSE(CreateToppyLink());
  EXPECT_EQ(RunUsbComponent(), nullptr);
  EXPECT_TRUE(Log().empty());
}

TEST_F(TReceiverLinkTest, FtpCreateWithoutAClientFails) {
  ReceiverRun.CommsMode = CommsMode::Ftp;
  // The test sets no ReceiverRun.FtpClient either, so creation finds no client at all.
  form->FtpClient.reset();
  EXPECT_FALSE(CreateToppyLink());
  EXPECT_TRUE(Logged("FTP Create exception failure"));
  EXPECT_TRUE(ReceiverRun.InstallFailed);
}

// OpenToppyLink returns true although the open failed; the outcome is in LinkOpen and
// InstallFailed, and callers must look there.
TEST_F(TReceiverLinkTest, OpenFailureOverUsbLeavesTheLinkClosed) {
  TFakeUsbComponent& link = UseUsb();  // notification already started once
  // Cleared by hand so that OpenToppyLink tries again. The fake refuses a second start, and since
  // UseUsb hands over an empty record, the one call listed below is that refused start.
  ReceiverRun.LinkOpen = false;
  EXPECT_TRUE(OpenToppyLink());
  EXPECT_TRUE(Logged("Open Connection exception failure"));
  EXPECT_TRUE(ReceiverRun.InstallFailed);
  EXPECT_FALSE(ReceiverRun.LinkOpen);
  EXPECT_EQ(link.Calls, std::vector<std::string>{"StartDeviceNotification"});
}

TEST_F(TReceiverLinkTest, FtpOpenLogsTheServerButNeverThePassword) {
  ftp = std::make_shared<TFakeFtpClient>();
  ftp->Folders.insert("/ProgramFiles");
  ReceiverRun.FtpClient = ftp.get();
  ReceiverRun.CommsMode = CommsMode::Ftp;
  form->IPA1->SetText("192");
  form->IPA2->SetText("168");
  // The four boxes are read as numbers, so blanks and leading zeros vanish: " 01" gives 1 and
  // "007" gives 7, hence 192.168.1.7.
  form->IPA3->SetText(" 01");
  form->IPA4->SetText("007");
  form->UserName->SetText("toppy");
  form->Password->SetText("s3cret-Pa55");
  ASSERT_TRUE(CreateToppyLink());
  EXPECT_TRUE(CheckToppyComms());
  EXPECT_EQ(ftp->Server, "192.168.1.7");
  EXPECT_EQ(ftp->Password, "s3cret-Pa55");
  EXPECT_EQ(ftp->Port, 21);
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "Checking communication with the Toppy",
                       "Trying to open FTP connection to server: \"192.168.1.7\", User: \"toppy\", "
                       "and port   21",
                       "Trying to open connection to ftp server", "Successfully logged onto server",
                       "Communicating with Toppy OK"}));
  // Looks for the first part of the password only, so a shortened password in the log would be
  // caught as well.
  for (const auto& line : Log()) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
  EXPECT_EQ(form->Cursor(), TCursor::Default);
  EXPECT_TRUE(form->KeepAliveTimer.Enabled());
}

TEST_F(TReceiverLinkTest, FtpServerByName) {
  ftp = std::make_shared<TFakeFtpClient>();
  ReceiverRun.FtpClient = ftp.get();
  ReceiverRun.CommsMode = CommsMode::Ftp;
  // Index 1 takes the address from ServerName instead of the four number boxes.
  form->ServerIDSeln->SetItemIndex(1);
  form->ServerName->SetText("toppy.local");
  ASSERT_TRUE(CreateToppyLink());
  // The result is ignored, as only the address handed to the client matters here.
  OpenToppyLink();
  EXPECT_EQ(ftp->Server, "toppy.local");
}

TEST_F(TReceiverLinkTest, FtpPortThatIsNotANumber) {
  ftp = std::make_shared<TFakeFtpClient>();
  ftp->Folders.insert("/ProgramFiles");
  ReceiverRun.FtpClient = ftp.get();
  ReceiverRun.CommsMode = CommsMode::Ftp;
  // This text cannot be read as a port number. The open ends in an exception, which leaves
  // LinkOpen false, unlike a refused login, after which it is true.
  form->port->SetText("2-1");
  ASSERT_TRUE(CreateToppyLink());
  EXPECT_FALSE(CheckToppyComms());
  EXPECT_TRUE(Logged("Open Connection exception failure"));
  EXPECT_TRUE(Logged("Successfully logged onto server"));
  EXPECT_TRUE(Logged(
      "Unable to connect to Toppy - please check FTP settings and that Toppy is switched On"));
  EXPECT_FALSE(ReceiverRun.LinkOpen);
  // The cursor has to return to normal on the exception path too.
  EXPECT_EQ(form->Cursor(), TCursor::Default);
}

TEST_F(TReceiverLinkTest, FtpLoginRefused) {
  ftp = std::make_shared<TFakeFtpClient>();
  ftp->AcceptLogin = false;
  ReceiverRun.FtpClient = ftp.get();
  ReceiverRun.CommsMode = CommsMode::Ftp;
  ASSERT_TRUE(CreateToppyLink());
  EXPECT_FALSE(CheckToppyComms());
  EXPECT_TRUE(Logged(
      "Unable to log onto server - check your firewall is allowing access by Stowmaster, your "
      "server is on, and that you entered correct settings, then close Stowmaster and try again"));
  EXPECT_TRUE(ReceiverRun.LinkOpen);  // also after a failed connection
  KeepFTPAlive();                     // to a closed connection: answered false, nothing changes
  EXPECT_EQ(ftp->Commands, std::vector<std::string>{"REST 0"});
  EXPECT_TRUE(CloseToppyLink());
  EXPECT_FALSE(ReceiverRun.LinkOpen);
}

TEST_F(TReceiverLinkTest, KeepAliveTicksEveryMinuteWhileTheFtpLinkIsOpen) {
  TFakeFtpClient& client = UseFtp();
  // Ticks fall at 60 and 120 seconds, so 121 seconds give two commands. After the close neither
  // another 120 seconds nor a direct call adds a third.
  loop.Advance(121);
  EXPECT_EQ(client.Commands, (std::vector<std::string>{"REST 0", "REST 0"}));
  CloseToppyLink();
  loop.Advance(120);
  KeepFTPAlive();
  EXPECT_EQ(client.Commands.size(), 2u);
}

TEST_F(TReceiverLinkTest, KeepAliveDoesNothingOutsideFtp) {
  TFakeUsbComponent& link = UseUsb();
  KeepFTPAlive();
  EXPECT_TRUE(link.Calls.empty());
}

// A close without an open link returns true and logs nothing, so callers need not ask first
// whether one is open.
TEST_F(TReceiverLinkTest, SecondCloseDoesNothing) {
  UseUsb();
  EXPECT_TRUE(CloseToppyLink());
  EXPECT_EQ(RunUsbComponent(), nullptr);
  EXPECT_FALSE(ReceiverRun.LinkOpen);
  EXPECT_TRUE(CloseToppyLink());
  EXPECT_TRUE(Log().empty());
}

// True comes back even though closing failed. LinkOpen stays set, and it is the only one of the
// two that shows the link was not closed.
TEST_F(TReceiverLinkTest, CloseFailureKeepsTheLinkOpen) {
  UseFtp().Throws = true;
  EXPECT_TRUE(CloseToppyLink());
  EXPECT_TRUE(Logged("Close connection exception failure"));
  EXPECT_TRUE(ReceiverRun.InstallFailed);
  EXPECT_TRUE(ReceiverRun.LinkOpen);
}

TEST_F(TReceiverLinkTest, TestModeSparesTheReceiverButMakesItsTestFolder) {
  // Must be set before UseUsb, because the test folder is made while the link is being set up; the
  // next check finds it there already.
  ReceiverRun.TestMode = true;
  TFakeUsbComponent& link = UseUsb();
  EXPECT_TRUE(std::filesystem::is_directory(receiverDisk.Path() / "TProgramFiles"));
  ToppyReset();
  // The reboot message appears although no ResetReceiver was sent, so in test mode the log is no
  // proof of a restart.
  EXPECT_TRUE(link.Calls.empty());
  EXPECT_TRUE(Logged("Toppy has been instructed to reboot"));

  TFakeFtpClient& client = UseFtp();
  EXPECT_EQ(client.Folders.count("/TProgramFiles"), 1u);
  ToppyReset();
  EXPECT_TRUE(client.Commands.empty());
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}

TEST_F(TReceiverLinkTest, ResetOutsideTestMode) {
  TFakeUsbComponent& link = UseUsb();
  ToppyReset();
  EXPECT_EQ(link.Calls, std::vector<std::string>{"ResetReceiver"});
  EXPECT_EQ(Log(), std::vector<std::string>{"Toppy has been instructed to reboot"});
  TFakeFtpClient& client = UseFtp();
  ToppyReset();
  EXPECT_EQ(client.Commands, std::vector<std::string>{"SITE REBOOT"});
  // One line and not two, because UseFtp emptied the log. Demonstration mode then adds its own
  // message without any link setup in between, which makes the count 2.
  EXPECT_EQ(Log(), std::vector<std::string>{"Toppy has been instructed to reboot"});
  ReceiverRun.CommsMode = CommsMode::Demonstration;
  ToppyReset();
  EXPECT_EQ(CountLogged("Toppy has been instructed to reboot"), 2);
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}

// The reboot message is logged only when the call to the component comes back without an
// exception.
TEST_F(TReceiverLinkTest, ResetFailureHidesTheRebootMessage) {
  UseUsb().Throws = true;
  ToppyReset();
  EXPECT_EQ(Log(), std::vector<std::string>{"Reboot exception failure"});
  EXPECT_TRUE(ReceiverRun.InstallFailed);
}

}  // namespace
