// A path's side is told three ways, each by the step that needs it: the actions take a first
// character "#" as the receiver's, the copy routing only a path that begins with "#:\", and the
// FTP link refuses a local path that holds "#" anywhere. Paths on which the three disagree show
// the messages and the link traffic of each step.
#include <filesystem>
#include <regex>

#include "ReceiverTestFixture.h"
#include "receiver/FileActions.h"
#include "receiver/ReceiverFacade.h"

namespace fs = std::filesystem;

namespace {

enum class TLink { Usb, Ftp };

// The fake server's disk, with every request the link makes of the client in order.
class TRecordingFtpClient : public TFakeFtpClient {
 public:
  // The request is recorded before it is forwarded, here and in the other overrides, so one that
  // the fake turns down still shows: the second row of kCases ends with "CWD Sub", a folder
  // Prepare never gives the server. RNFR and RNTO have no override of their own and enter the
  // record here, word for word.
  bool SendCommand(const std::string& command) override {
    Requests.push_back(command);
    return TFakeFtpClient::SendCommand(command);
  }
  bool SetCurrentDirectory(const std::string& path) override {
    Requests.push_back("CWD " + path);
    return TFakeFtpClient::SetCurrentDirectory(path);
  }
  std::string GetCurrentDirectory() override {
    Requests.push_back("PWD");
    return TFakeFtpClient::GetCurrentDirectory();
  }
  std::vector<std::string> ListCurrentDirectory() override {
    Requests.push_back("LIST");
    return TFakeFtpClient::ListCurrentDirectory();
  }
  bool DeleteFile(const std::string& name) override {
    Requests.push_back("DELE " + name);
    return TFakeFtpClient::DeleteFile(name);
  }
  // Local path first, then remote; GetFile records the remote path first. The expected lines
  // follow that order: "STOR {fd} /ProgramFiles/Sub/..." against "RETR /ProgramFiles/X.tap {fd}".
  bool PutFile(const std::string& localPath, const std::string& remotePath) override {
    Requests.push_back("STOR " + localPath + " " + remotePath);
    return TFakeFtpClient::PutFile(localPath, remotePath);
  }
  bool GetFile(const std::string& remotePath, const std::string& localPath) override {
    Requests.push_back("RETR " + remotePath + " " + localPath);
    return TFakeFtpClient::GetFile(remotePath, localPath);
  }

  std::vector<std::string> Requests;
};

// One copy statement run over one link, with source and destination joined by " to ". Both lists
// are compared whole and in order, so an added message or one more request in the copy code breaks
// rows.
struct TSideCase {
  const char* argument;
  TLink link;
  std::vector<std::string> log;      // {pkg} stands for the package folder
  // An empty list is a claim too: the statement ended before the link was asked anything.
  // "#:\ProgramFiles\X.tap to Data#1/X.tap" fails on the directory "" with no request made.
  std::vector<std::string> traffic;  // the component's calls, or the FTP commands
  bool failed;
};

class PathSideTest : public TReceiverTest, public ::testing::WithParamInterface<TSideCase> {
 protected:
  // Puts an X.tap and a Sub folder on the package side and on the receiver side, since the rows
  // name them on either. It must stay a void function for the ASSERT lines to compile.
  void Prepare(TLink link) {
    PackageFile("Source/X.tap", "local");
    // The file is really there, so the FTP row that cannot send it fails by the "#" in its path;
    // the USB row copies the same file with success.
    PackageFile("Data#1/X.tap", "data");
    fs::create_directories(package->Path() / "Sub");
    if (link == TLink::Usb) {
      UseUsb();
      ReceiverFile("ProgramFiles/X.tap", "receiver");
      fs::create_directories(receiverDisk.Path() / "ProgramFiles/Sub");
    } else {
      // One object under two pointers: server_ gives access to Requests, ftp is the fixture's own
      // handle. ReceiverRun.FtpClient gets a bare pointer, so these two must keep the client alive
      // while the link may use it.
      server_ = std::make_shared<TRecordingFtpClient>();
      server_->Folders = {"/", "/ProgramFiles", "/ProgramFiles/Sub"};
      server_->Files["/ProgramFiles/X.tap"] = "receiver";
      ftp = server_;
      // The client has to be in place before CreateToppyLink, which fails over FTP when it finds
      // none.
      ReceiverRun.FtpClient = ftp.get();
      ReceiverRun.CommsMode = CommsMode::Ftp;
      ASSERT_TRUE(CreateToppyLink());
      ASSERT_TRUE(OpenToppyLink());
      // Opening an FTP link writes messages of its own, such as "Successfully logged onto server".
      // Log and requests are emptied last, so that a row holds only what DoCopyFile caused.
      DisplayRun.LogLineCount = 0;
      server_->Requests.clear();
    }
  }
  // The descriptors handed to the link are numbers of this run.
  static std::string WithoutDescriptors(const std::string& text) {
    // The tail takes whatever follows the number up to the next space: "/proc/self/fd/9/X.tap ->
    // #:\A" becomes "{fd} -> #:\A".
    static const std::regex descriptor("/proc/self/fd/[0-9]+[^ ]*");
    // Exactly six letters or digits are replaced: "X.tap.a1B2c3.~sm" turns into
    // "X.tap.{drawn}.~sm". A drawn part of another length would stay in the text and fail the row.
    static const std::regex drawn("\\.[A-Za-z0-9]{6}\\.~sm");
    return std::regex_replace(std::regex_replace(text, descriptor, "{fd}"), drawn, ".{drawn}.~sm");
  }
  std::vector<std::string> Traffic(TLink link) const {
    // Only the chosen side of the conditional is evaluated, which matters because server_ is null
    // in a Usb row. The result is a copy, so the rewriting below leaves the record itself alone.
    std::vector<std::string> calls = link == TLink::Usb ? usb->Calls : server_->Requests;
    for (std::string& call : calls) call = WithoutDescriptors(call);
    return calls;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> lines = Log();
    const std::string folder = package->Path().string();
    // Each round searches the line again from its start and ends once no occurrence is left. The
    // slash after the folder stays: "/tmp/p/Back.tap" becomes "{pkg}/Back.tap" for a folder
    // "/tmp/p".
    for (std::string& line : lines)
      for (std::size_t at; (at = line.find(folder)) != std::string::npos;)
        line.replace(at, folder.size(), "{pkg}");
    return lines;
  }

  std::shared_ptr<TRecordingFtpClient> server_;
};

// All three checks are EXPECTs, so a row that goes wrong reports messages, traffic and flag
// together.
TEST_P(PathSideTest, EachStepReadsTheSideItsOwnWay) {
  const TSideCase& c = GetParam();
  Prepare(c.link);
  DoCopyFile(c.argument);
  EXPECT_EQ(Messages(), c.log);
  EXPECT_EQ(Traffic(c.link), c.traffic);
  EXPECT_EQ(ReceiverRun.InstallFailed, c.failed);
}

// "Data#1/X.tap" starts with "D" and is taken as local: USB copies it, while FTP stops after LIST
// with no STOR. "#:/ProgramFiles/X.tap" starts with "#", so the file is asked for over the link,
// yet no CopyFile follows, as the routing wants "#:\". From receiver to receiver the file travels
// in two copies by way of Stowmaster.temp in the package folder, which is why those rows log two
// directory checks.
const TSideCase kCases[] = {
    {"#:Sub\\X.tap to \\ProgramFiles\\",
     TLink::Usb,
     {"Checking that directory \"#:\\ProgramFiles\" exists",
      "Error: Unable to locate \"X.tap\" in selected directory"},
     {"DirectoryExists #:\\ProgramFiles", "FileExists #:Sub\\X.tap"},
     true},
    {"#:Sub\\X.tap to \\ProgramFiles\\",
     TLink::Ftp,
     {"Checking that directory \"#:\\ProgramFiles\" exists",
      "Error: Unable to locate \"X.tap\" in selected directory"},
     {"CWD /", "PWD", "LIST", "CWD Sub"},
     true},
    {"#:\\ProgramFiles\\X.tap to #:Sub\\X.tap",
     TLink::Usb,
     {"Checking that directory \"#:Sub\" exists",
      "Error: Destination directory \"#:Sub\" does not exist"},
     {"DirectoryExists #:Sub"},
     true},
    {"#:\\ProgramFiles\\X.tap to #:Sub\\X.tap",
     TLink::Ftp,
     {"Checking that directory \"#:Sub\" exists",
      "Error: Destination directory \"#:Sub\" does not exist"},
     {},
     true},
    {"#:/ProgramFiles/X.tap to \\ProgramFiles\\Sub\\",
     TLink::Usb,
     {"Checking that directory \"#:\\ProgramFiles\\Sub\" exists",
      "Copying \"#:/ProgramFiles/X.tap\" to \"#:\\ProgramFiles\\Sub\\#:/ProgramFiles/X.tap\"",
      "Error: Failed to copy \"#:/ProgramFiles/X.tap\" to "
      "\"#:\\ProgramFiles\\Sub\\#:/ProgramFiles/X.tap\""},
     {"DirectoryExists #:\\ProgramFiles\\Sub", "FileExists #:/ProgramFiles/X.tap"},
     true},
    {"#:/ProgramFiles/X.tap to \\ProgramFiles\\Sub\\",
     TLink::Ftp,
     {"Checking that directory \"#:\\ProgramFiles\\Sub\" exists",
      "Copying \"#:/ProgramFiles/X.tap\" to \"#:\\ProgramFiles\\Sub\\#:/ProgramFiles/X.tap\"",
      "Error: Failed to copy \"#:/ProgramFiles/X.tap\" to "
      "\"#:\\ProgramFiles\\Sub\\#:/ProgramFiles/X.tap\""},
     {"CWD /ProgramFiles", "PWD", "LIST", "CWD /ProgramFiles", "PWD", "LIST"},
     true},
    {"#:/ProgramFiles/X.tap to Back.tap", TLink::Usb, {}, {}, false},
    {"#:\\ProgramFiles\\X.tap to #:/ProgramFiles/Sub/X.tap",
     TLink::Usb,
     {"Checking that directory \"\" exists", "Error: Destination directory \"\" does not exist"},
     {},
     true},
    {"#:\\ProgramFiles\\X.tap to #:/ProgramFiles/Sub/X.tap",
     TLink::Ftp,
     {"Checking that directory \"\" exists", "Error: Destination directory \"\" does not exist"},
     {},
     true},
    {"Data#1/X.tap to \\ProgramFiles\\",
     TLink::Usb,
     {"Checking that directory \"#:\\ProgramFiles\" exists",
      "Copying \"X.tap\" to \"#:\\ProgramFiles\\X.tap\"",
      "Successfully copied \"X.tap\" to \"#:\\ProgramFiles\\X.tap\""},
     {"DirectoryExists #:\\ProgramFiles", "CopyFile {fd} -> #:\\ProgramFiles\\X.tap",
      "CopyPercent"},
     false},
    {"Data#1/X.tap to \\ProgramFiles\\",
     TLink::Ftp,
     {"Checking that directory \"#:\\ProgramFiles\" exists",
      "Copying \"X.tap\" to \"#:\\ProgramFiles\\X.tap\"",
      "Error: Failed to copy \"X.tap\" to \"#:\\ProgramFiles\\X.tap\""},
     {"CWD /", "PWD", "LIST"},
     true},
    {"#:\\ProgramFiles\\X.tap to Data#1/X.tap",
     TLink::Usb,
     {"Checking that directory \"\" exists", "Error: Destination directory \"\" does not exist"},
     {},
     true},
    {"#:\\ProgramFiles\\X.tap to Data#1/X.tap",
     TLink::Ftp,
     {"Checking that directory \"\" exists", "Error: Destination directory \"\" does not exist"},
     {},
     true},
    {"#:\\ProgramFiles\\X.tap to Data#1\\",
     TLink::Usb,
     {"Checking that directory \"#:Data#1\" exists",
      "Error: Destination directory \"#:Data#1\" does not exist"},
     {"DirectoryExists #:Data#1"},
     true},
    {"#:\\ProgramFiles\\X.tap to Data#1\\",
     TLink::Ftp,
     {"Checking that directory \"#:Data#1\" exists",
      "Error: Destination directory \"#:Data#1\" does not exist"},
     {},
     true},
    {"#:\\ProgramFiles\\X.tap to X#1.tap",
     TLink::Usb,
     {"Checking that directory \"{pkg}\" exists", "Copying \"X.tap\" to \"{pkg}/X#1.tap\"",
      "Successfully copied \"X.tap\" to \"{pkg}/X#1.tap\""},
     {"FileExists #:\\ProgramFiles\\X.tap", "CopyFile #:\\ProgramFiles\\X.tap -> {fd}",
      "CopyPercent"},
     false},
    {"#:\\ProgramFiles\\X.tap to X#1.tap",
     TLink::Ftp,
     {"Checking that directory \"{pkg}\" exists", "Copying \"X.tap\" to \"{pkg}/X#1.tap\"",
      "Error: Failed to copy \"X.tap\" to \"{pkg}/X#1.tap\""},
     {"CWD /ProgramFiles", "PWD", "LIST"},
     true},
    {"#:\\ProgramFiles\\X.tap to Back.tap",
     TLink::Usb,
     {"Checking that directory \"{pkg}\" exists", "Copying \"X.tap\" to \"{pkg}/Back.tap\"",
      "Successfully copied \"X.tap\" to \"{pkg}/Back.tap\""},
     {"FileExists #:\\ProgramFiles\\X.tap", "CopyFile #:\\ProgramFiles\\X.tap -> {fd}",
      "CopyPercent"},
     false},
    {"#:\\ProgramFiles\\X.tap to Back.tap",
     TLink::Ftp,
     {"Checking that directory \"{pkg}\" exists", "Copying \"X.tap\" to \"{pkg}/Back.tap\"",
      "Successfully copied \"X.tap\" to \"{pkg}/Back.tap\""},
     {"CWD /ProgramFiles", "PWD", "LIST", "CWD /ProgramFiles", "PWD",
      "RETR /ProgramFiles/X.tap {fd}"},
     false},
    {"#:\\ProgramFiles\\X.tap to #:\\ProgramFiles\\Sub\\",
     TLink::Usb,
     {"Checking that directory \"{pkg}\" exists", "Copying \"X.tap\" to \"{pkg}/Stowmaster.temp\"",
      "Successfully copied \"X.tap\" to \"{pkg}/Stowmaster.temp\"",
      "Checking that directory \"#:\\ProgramFiles\\Sub\" exists",
      "Copying \"Stowmaster.temp\" to \"#:\\ProgramFiles\\Sub\\X.tap\"",
      "Successfully copied \"Stowmaster.temp\" to \"#:\\ProgramFiles\\Sub\\X.tap\""},
     {"FileExists #:\\ProgramFiles\\X.tap", "CopyFile #:\\ProgramFiles\\X.tap -> {fd}",
      "CopyPercent", "DirectoryExists #:\\ProgramFiles\\Sub",
      "CopyFile {fd} -> #:\\ProgramFiles\\Sub\\X.tap", "CopyPercent"},
     false},
    {"#:\\ProgramFiles\\X.tap to #:\\ProgramFiles\\Sub\\",
     TLink::Ftp,
     {"Checking that directory \"{pkg}\" exists", "Copying \"X.tap\" to \"{pkg}/Stowmaster.temp\"",
      "Successfully copied \"X.tap\" to \"{pkg}/Stowmaster.temp\"",
      "Checking that directory \"#:\\ProgramFiles\\Sub\" exists",
      "Copying \"Stowmaster.temp\" to \"#:\\ProgramFiles\\Sub\\X.tap\"",
      "Successfully copied \"Stowmaster.temp\" to \"#:\\ProgramFiles\\Sub\\X.tap\""},
     {"CWD /ProgramFiles", "PWD", "LIST", "CWD /ProgramFiles", "PWD",
      "RETR /ProgramFiles/X.tap {fd}", "CWD /ProgramFiles", "PWD", "LIST", "CWD /ProgramFiles/Sub",
      "PWD", "STOR {fd} /ProgramFiles/Sub/X.tap.{drawn}.~sm", "RNFR X.tap.{drawn}.~sm",
      "RNTO X.tap"},
     false},
};

// Each row becomes a test with a fixture of its own. The test names end in the row's index from 0,
// so a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Paths, PathSideTest, ::testing::ValuesIn(kCases));

}  // namespace
