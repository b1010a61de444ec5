// The life of the FTP link over whole runs: the connect and its log line, the keep-alive while
// the link is open, a server that dies under a transfer or between two commands, and
// connections that fail.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "FtpRunTest.h"
#include "ftp/FtpClient.h"
#include "receiver/ReceiverFacade.h"
#include "ui/MainForm.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

const char* const kLogOnFailure =
    "Unable to log onto server - check your firewall is allowing access by Stowmaster, your "
    "server is on, and that you entered correct settings, then close Stowmaster and try again";
// The cause that comes before the failures of a link that broke.
const char* const kLost = "The connection to the FTP server was lost: ";
const char* const kToppyFailure =
    "Unable to connect to Toppy - please check FTP settings and that Toppy is switched On";

std::set<std::string> FileNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class LinkLifeOverFtpTest : public TFtpRunTest {
 protected:
  // A script that waits on a question for 150 s of virtual time with the link open, then
  // makes a folder. The action runs once the question shows.
  void RunWithLongQuestion(const std::function<void()>& whenAsked) {
    loop.When([] { return ReceiverRun.LinkOpen; }, [this] { openedAt_ = loop.Now(); });
    loop.When([this] { return form->YesButton->Visible(); },
              [this, whenAsked] {
                askedAt_ = Moment();
                whenAsked();
                loop.At(loop.Now() + 150, [this] {
                  answeredAt_ = Moment();
                  form->YesButton->Click();
                });
              });
    Run("Title: Keep Alive\r\n"
        "UserConditional: Go on?\r\n"
        "MkDir: \\ProgramFiles\\After\r\n"
        "Else:\r\n"
        "EndCondition:\r\n");
  }
  struct TMoment {
    double Time = 0;
    std::size_t LogLines = 0;
    int KeepAlives = 0;
    bool Failed = false;
    bool Connected = false;
  };
  TMoment Moment() {
    return {loop.Now(), Log().size(), Journaled("REST 0"), ReceiverRun.InstallFailed,
            form->FtpClient->Connected()};
  }
  double openedAt_ = -1;
  TMoment askedAt_, answeredAt_;
};

TEST_F(LinkLifeOverFtpTest, KeepAliveEveryMinuteWhileTheLinkIsOpenAndNeverAfter) {
  RunWithLongQuestion([] {});
  SCOPED_TRACE(Dump());
  ASSERT_EQ(loop.PendingActions(), 0u);
  // One for every full minute since the link opened, the run's own waits included.
  ASSERT_GE(openedAt_, 0);
  const int minutes = static_cast<int>((answeredAt_.Time - openedAt_) / 60);
  ASSERT_GE(minutes, 2);
  EXPECT_EQ(answeredAt_.KeepAlives, minutes);
  EXPECT_GE(answeredAt_.KeepAlives - askedAt_.KeepAlives, 2) << "during the question";
  EXPECT_EQ(answeredAt_.LogLines, askedAt_.LogLines) << "the keep-alive says nothing";
  EXPECT_TRUE(Logged("Succesfully made directory \"#:\\ProgramFiles\\After\""))
      << "the connection is still good after the keep-alives";
  EXPECT_EQ(Outcome(), "All done");

  const int afterRun = Journaled("REST 0");
  loop.Advance(600);
  EXPECT_EQ(Journaled("REST 0"), afterRun) << "the link is closed";
  const Lines journal = server->Journal();
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.back(), "QUIT");
}

TEST_F(LinkLifeOverFtpTest, KeepAliveOnAConnectionThatWentAwayIsSilentAndHarmless) {
  RunWithLongQuestion([this] { server->Kill(); });
  SCOPED_TRACE(Dump());
  ASSERT_EQ(loop.PendingActions(), 0u);
  EXPECT_TRUE(askedAt_.Connected);
  EXPECT_FALSE(answeredAt_.Connected) << "the keep-alive found the connection gone";
  EXPECT_EQ(answeredAt_.LogLines, askedAt_.LogLines) << "the keep-alive says nothing";
  EXPECT_FALSE(answeredAt_.Failed);
  // The next operation finds no receiver, says so and the run ends.
  EXPECT_TRUE(Logged("Error: Failed to make directory \"#:\\ProgramFiles\\After\""));
  EXPECT_TRUE(Logged("Sorry - not completed satisfactorily"));
  EXPECT_TRUE(form->CloseButton->Visible());
  EXPECT_EQ(Outcome(), "Something failed");
}

enum class TCut { Kill, Freeze };

enum class TWay { Up, Down, Across };

struct TCutCase {
  const char* Name;
  TWay Way;
  TCut Cut;
  bool Field = false;  // against the stand-in for the field's own server
};

class CutTransferTest : public LinkLifeOverFtpTest, public ::testing::WithParamInterface<TCutCase> {
 protected:
  // Cuts the server off once the transfer is under way; the cut comes from another thread,
  // since the window's thread is inside the transfer.
  void CutDuring(const std::string& command) {
    cutter_ = std::thread([this, command] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!runOver_ && Journaled(command) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (runOver_ || Journaled(command) == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // data is flowing
      if (GetParam().Cut == TCut::Kill)
        server->Kill();
      else
        server->Freeze();
      cut_ = true;
    });
  }
  // Runs the script and checks that the package folder holds no new file afterwards.
  void RunThenJoin(const std::string& script) {
    PackageFile("Stowmaster.cfg", script);
    const auto before = FileNames(package->Path());
    RunInstall();
    runOver_ = true;
    cutter_.join();
    EXPECT_EQ(FileNames(package->Path()), before) << "nothing partial is left behind";
  }
  void TearDown() override {
    runOver_ = true;
    if (cutter_.joinable()) cutter_.join();
    LinkLifeOverFtpTest::TearDown();
  }

  std::thread cutter_;
  std::atomic<bool> runOver_{false}, cut_{false};
};

// The transfer fails, the next step finds no receiver, the run reaches its failure message,
// and no local file is replaced by a broken one.
TEST_P(CutTransferTest, FailsTheCopyAndTheRunGoesOn) {
  const TCutCase& c = GetParam();
  if (c.Field)
    StartFieldServer({.Slow = true});
  else
    StartServer("slow_transfer");
  // A hung server is noticed by the client's time limit; a short one keeps the test short.
  if (c.Cut == TCut::Freeze) UseClientTimeout(std::chrono::milliseconds(1000));
  const std::string big(16 * 1024 * 1024, 'b');
  const std::string app = package->Path().string();
  const std::string goodOld = "the good old copy";
  // Across, the download comes first and must get through: a smaller file keeps it short, yet
  // larger than the server's first unthrottled burst.
  const std::string across(1024 * 1024, 'a');
  Lines reported;
  if (c.Way == TWay::Up) {
    PackageFile("Source/Big.tap", big);
    std::ofstream(OnDisk("ProgramFiles/Big.tap"), std::ios::binary) << goodOld;
    CutDuring("STOR /ProgramFiles/Big.tap.TAG.~sm");
    RunThenJoin("CopyFile: Big.tap to \\ProgramFiles\\\r\nMkDir: \\ProgramFiles\\After\r\n");
    reported = {"Checking that directory \"#:\\ProgramFiles\" exists",
                "Copying \"Big.tap\" to \"#:\\ProgramFiles\\Big.tap\"", kLost,
                "Error: Failed to copy \"Big.tap\" to \"#:\\ProgramFiles\\Big.tap\""};
  } else if (c.Way == TWay::Across) {
    std::ofstream(OnDisk("ProgramFiles/Big.tap"), std::ios::binary) << across;
    fs::create_directories(OnDisk("ProgramFiles/Sub"));
    std::ofstream(OnDisk("ProgramFiles/Sub/Big.tap"), std::ios::binary) << goodOld;
    CutDuring("STOR /ProgramFiles/Sub/Big.tap.TAG.~sm");
    RunThenJoin(
        "CopyFile: #:\\ProgramFiles\\Big.tap to \\ProgramFiles\\Sub\\\r\n"
        "MkDir: \\ProgramFiles\\After\r\n");
    const std::string temporary = "\"" + app + "/Stowmaster.temp\"";
    reported = {"Checking that directory \"" + app + "\" exists",
                "Copying \"Big.tap\" to " + temporary,
                "Successfully copied \"Big.tap\" to " + temporary,
                "Checking that directory \"#:\\ProgramFiles\\Sub\" exists",
                "Copying \"Stowmaster.temp\" to \"#:\\ProgramFiles\\Sub\\Big.tap\"",
                kLost,
                "Error: Failed to copy \"Stowmaster.temp\" to \"#:\\ProgramFiles\\Sub\\Big.tap\""};
  } else {
    std::ofstream(OnDisk("ProgramFiles/Big.tap"), std::ios::binary) << big;
    PackageFile("Big_back.tap", "the good old copy");
    CutDuring("RETR /ProgramFiles/Big.tap");
    RunThenJoin(
        "CopyFile: #:\\ProgramFiles\\Big.tap to Big_back.tap\r\nMkDir: \\ProgramFiles\\After\r\n");
    reported = {"Checking that directory \"" + app + "\" exists",
                "Copying \"Big.tap\" to \"" + app + "/Big_back.tap\"", kLost,
                "File copy exception failure",
                "Error: Failed to copy \"Big.tap\" to \"" + app + "/Big_back.tap\""};
  }
  SCOPED_TRACE(Dump());
  ASSERT_TRUE(cut_);

  Lines expected = reported;
  for (const char* line : {"About to process line: MkDir: \\ProgramFiles\\After",
                           "Making directory \"#:\\ProgramFiles\\After\"",
                           "Error: Failed to make directory \"#:\\ProgramFiles\\After\"",
                           "About to process line: ", "Sorry - not completed satisfactorily"})
    expected.push_back(line);
  // The cause line ends with the network's own words, which vary with the way the link broke.
  Lines logged = LogFrom(expected.front());
  for (std::string& line : logged)
    if (line.rfind(kLost, 0) == 0) line = kLost;
  EXPECT_EQ(logged, expected);

  if (c.Way == TWay::Up) {
    EXPECT_TRUE(Read(OnDisk("ProgramFiles/Big.tap")) == goodOld);
    const Lines left = TemporariesOnDisk("ProgramFiles", "Big.tap");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_LT(fs::file_size(OnDisk("ProgramFiles/" + left.front())), big.size())
        << "cut off while under way";
  } else if (c.Way == TWay::Across) {
    EXPECT_TRUE(Read(OnDisk("ProgramFiles/Sub/Big.tap")) == goodOld);
    EXPECT_TRUE(Read(OnDisk("ProgramFiles/Big.tap")) == across) << "the source stays as it was";
  } else {
    EXPECT_EQ(Read(package->Path() / "Big_back.tap"), "the good old copy");
  }
  EXPECT_TRUE(ReceiverRun.CopyFinished) << "closing the window must not wait for the copy";
  EXPECT_TRUE(form->CloseButton->Visible());
  EXPECT_EQ(Outcome(), "Something failed");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutTransferTest,
    ::testing::Values(TCutCase{"UploadServerKilled", TWay::Up, TCut::Kill},
                      TCutCase{"UploadServerHangs", TWay::Up, TCut::Freeze},
                      TCutCase{"UploadFieldServerKilled", TWay::Up, TCut::Kill, true},
                      TCutCase{"AcrossFieldServerKilled", TWay::Across, TCut::Kill, true},
                      TCutCase{"AcrossServerKilled", TWay::Across, TCut::Kill},
                      TCutCase{"DownloadServerKilled", TWay::Down, TCut::Kill},
                      TCutCase{"DownloadServerHangs", TWay::Down, TCut::Freeze}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TAddressCase {
  const char* Name;
  TFtpChoice Choice;
};

class ConnectLineTest : public LinkLifeOverFtpTest,
                        public ::testing::WithParamInterface<TAddressCase> {};

// The log names the server as it is reached, the user and the port as typed, and the password
// is nowhere: not in the log, its file or the settings file.
TEST_P(ConnectLineTest, NamesServerUserAndPortButNeverThePassword) {
  WriteSettings(GetParam().Choice);
  Run("Title: Connect\r\n"
      "ShowMessage: connected [0]\r\n");
  SCOPED_TRACE(Dump());

  const std::string port = std::to_string(server->Port());
  const Lines expected = {
      "Checking communication with the Toppy",
      "Trying to open FTP connection to server: \"127.0.0.1\", User: \"toppy\", and port " + port,
      "Trying to open connection to ftp server",
      "Successfully logged onto server",
      "Communicating with Toppy OK",
      "About to process line: ShowMessage: connected [0]",
  };
  const Lines log = LogFrom(expected.front());
  EXPECT_EQ(Lines(log.begin(), log.begin() + std::min(log.size(), expected.size())), expected);
  EXPECT_EQ(Journaled("USER toppy"), 1);

  const std::string password = TReceiverFtpServer::kPassword;
  for (const std::string& line : Log()) EXPECT_FALSE(Contains(line, password)) << line;
  const std::string logFile = CloseAndReadLogFile("Connect");
  EXPECT_TRUE(Contains(logFile, "Trying to open FTP connection")) << logFile;
  EXPECT_FALSE(Contains(logFile, password));
  EXPECT_FALSE(Contains(package->Read("Stowmaster.ini"), password));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ConnectLineTest,
    ::testing::Values(TAddressCase{"IpFieldsWithLeadingZeros",
                                   TFtpChoice{{" 127", "000", "00", "001"}, 0, "receiver", "", ""}},
                      TAddressCase{"ServerName",
                                   TFtpChoice{{"10", "0", "0", "9"}, 1, "127.0.0.1", "", ""}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A listing whose data never comes raises inside the check's folder test: that proves nothing
// about the receiver, so the check fails and the run never says the receiver answers.
TEST_F(LinkLifeOverFtpTest, AStalledListingFailsTheCheck) {
  StartServer("stall_list");
  UseClientTimeout(std::chrono::milliseconds(1000));
  Run("Title: Stalled\r\n"
      "MkDir: \\ProgramFiles\\Never\r\n");
  SCOPED_TRACE(Dump());

  // The cause comes first, then the failure messages it led to.
  const Lines expected = {
      "Successfully logged onto server",
      "The connection to the FTP server was lost: The FTP server did not answer within 1 seconds",
      "DirectoryExists exception failure", kToppyFailure};
  EXPECT_EQ(LogFrom(expected.front()), expected);
  EXPECT_FALSE(Logged("Communicating with Toppy OK"));
  EXPECT_FALSE(fs::exists(OnDisk("ProgramFiles/Never")));
  EXPECT_TRUE(ReceiverRun.InstallFailed);
}

// A listing longer than the client reads: the cause line says so, before the failure messages
// that the check gives after the log-on.
TEST_F(LinkLifeOverFtpTest, AListingOverTheLimitSaysSoBeforeTheFailure) {
  StartServer("long_root_listing");
  Run("Title: Long\r\n"
      "MkDir: \\ProgramFiles\\Never\r\n");
  SCOPED_TRACE(Dump());

  const Lines expected = {"Successfully logged onto server",
                          "The folder listing of \"/\" is over 16 MiB - Stowmaster cannot read it",
                          "DirectoryExists exception failure", kToppyFailure};
  EXPECT_EQ(LogFrom(expected.front()), expected);
  EXPECT_FALSE(fs::exists(OnDisk("ProgramFiles/Never")));
  EXPECT_TRUE(ReceiverRun.InstallFailed);
}

struct TFailureCase {
  const char* Name;
  std::string Port;
  std::string Password;
  bool ServerDown;
  Lines Reported;  // from the check of the link on
  Lines Received;  // by the server
  bool LinkOpenAtFailure;
};

class FailedConnectionTest : public LinkLifeOverFtpTest,
                             public ::testing::WithParamInterface<TFailureCase> {};

// A connection that fails ends the run at the check; the parked run never resumes, and a
// keep-alive tick in the meantime does nothing.
TEST_P(FailedConnectionTest, StopsAtTheCheckAndNeverResumes) {
  const TFailureCase& c = GetParam();
  WriteSettings(TFtpChoice{{"127", "0", "0", "1"}, 0, "receiver", c.Port, c.Password});
  if (c.ServerDown) server->Kill();
  bool linkOpen = false;
  std::size_t logLines = 0;
  loop.When([&c] { return DisplayRun.LastMessage == c.Reported.back(); },
            [&] {
              linkOpen = ReceiverRun.LinkOpen;
              logLines = Log().size();
              KeepFTPAlive();
              EXPECT_EQ(Log().size(), logLines) << "the keep-alive says nothing";
            });
  Run("Title: Failing\r\n"
      "MkDir: \\ProgramFiles\\Never\r\n");
  SCOPED_TRACE(Dump());

  EXPECT_EQ(loop.PendingActions(), 0u);
  EXPECT_EQ(linkOpen, c.LinkOpenAtFailure);
  EXPECT_EQ(LogFrom(c.Reported.front()), c.Reported);
  EXPECT_EQ(server->Journal(), c.Received);
  EXPECT_TRUE(ReceiverRun.InstallFailed);
  EXPECT_TRUE(UsbRun.WaitingForReceiver);
  EXPECT_TRUE(form->CloseButton->Visible());
  EXPECT_EQ(Outcome(), "") << "a parked run shows no outcome file";

  // Nothing brings the run back, and nothing more goes to the server.
  loop.Advance(600);
  EXPECT_FALSE(Logged("About to process line: MkDir: \\ProgramFiles\\Never"));
  EXPECT_FALSE(fs::exists(OnDisk("ProgramFiles/Never")));
  EXPECT_EQ(server->Journal(), c.Received);
  EXPECT_FALSE(ReceiverRun.LinkOpen);

  const std::string logFile = CloseAndReadLogFile("Failing");
  EXPECT_TRUE(Contains(logFile, c.Reported.back())) << logFile;
  EXPECT_FALSE(Contains(logFile, TReceiverFtpServer::kPassword));
  if (!c.Password.empty()) {
    EXPECT_FALSE(Contains(logFile, c.Password));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedConnectionTest,
    ::testing::Values(
        TFailureCase{
            "PortNotANumber",
            "2-1",
            "",
            false,
            {"Trying to open FTP connection to server: \"127.0.0.1\", User: \"toppy\", "
             "and port 2-1 ",
             "Trying to open connection to ftp server", "Open Connection exception failure",
             "Successfully logged onto server", kToppyFailure},
            {},
            false},
        TFailureCase{"LoginRefused",
                     "",
                     "Wrong-Pa55word",
                     false,
                     {"Trying to open connection to ftp server",
                      "Access was denied by the FTP server: Login denied: 530 Authentication "
                      "failed.",
                      kLogOnFailure},
                     {"USER toppy", "PASS ****"},
                     true},
        TFailureCase{"NoServer",
                     "",
                     "",
                     true,
                     {"Trying to open connection to ftp server", kLogOnFailure},
                     {},
                     true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
