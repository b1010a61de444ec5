/*
 * Drives whole installation runs against a real FTP server and reads back what happened. SetUp
 * builds scratch folders, a private configuration home, the client and a server, and each server
 * start rewrites the settings file so that the next run finds the new port. A run then leaves its
 * traces in three places: the log, the server's journal and the served folder. The query methods
 * read these, and compare whole lines rather than parts of them.
 */
#include "FtpRunTest.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>

#include "ftp/FtpClient.h"
#include "ftp/PocoFtpClient.h"
#include "settings/SecretStore.h"
#include "ui/MainForm.h"
#include "util/ReplacementName.h"

namespace fs = std::filesystem;

namespace {
// Short enough that a test never waits long for a server that has gone, long enough for a
// loaded machine to answer a healthy one.
constexpr std::chrono::milliseconds kClientTimeout{3000};
}  // namespace

void TFtpRunTest::SetUp() {
  TRunTest::SetUp();
  // Posts from other threads and real sockets: the loop may wait this long in real time.
  loop.SetRealGrace(10);
  config = std::make_unique<ScratchFolder>();
  // The flag is kept apart from the value, since a variable that was unset must be removed again,
  // not restored as an empty one.
  if (const char* home = std::getenv("XDG_CONFIG_HOME")) {
    hadConfigHome_ = true;
    savedConfigHome_ = home;
  }
  // Must come before StartServer, whose WriteSettings opens the secret store in the default
  // configuration folder.
  setenv("XDG_CONFIG_HOME", config->Path().c_str(), 1);

  UseClientTimeout(kClientTimeout);

  disk = std::make_unique<ScratchFolder>();
  serverFiles = std::make_unique<ScratchFolder>();
  fs::create_directories(OnDisk("ProgramFiles"));
  StartServer("normal");
  PackageFile("Install Success.txt", "All done\r\n");
  PackageFile("Install Error.txt", "Something failed\r\n");
}

void TFtpRunTest::TearDown() {
  TRunTest::TearDown();
  server.reset();
  if (hadConfigHome_)
    setenv("XDG_CONFIG_HOME", savedConfigHome_.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

// The window made its client with the default time limits when it was created; this one takes
// its place before the run looks at it.
void TFtpRunTest::UseClientTimeout(std::chrono::milliseconds timeout) {
  // The time limit is captured by value, as the factory outlives this call.
  TMainForm::FtpClientFactory = [timeout] { return std::make_shared<TPocoFtpClient>(timeout); };
  form->FtpClient = TMainForm::FtpClientFactory();
  ReceiverRun.FtpClient = nullptr;
}

void TFtpRunTest::StartServer(const std::string& mode) {
  // The old server goes first, because both serve the same disk folder.
  server.reset();
  server = std::make_unique<TReceiverFtpServer>(mode, disk->Path(),
                                                serverFiles->Path() / (mode + "-journal.txt"));
  // Only now is the port known that an empty choice stands for.
  WriteSettings();
}

void TFtpRunTest::StartFieldServer(TFieldServerOptions options) {
  server.reset();
  flashed = std::make_unique<ScratchFolder>();
  // Replaces whatever folder the caller put in the options.
  options.Flashed = flashed->Path();
  server = std::make_unique<TReceiverFtpServer>(options, disk->Path(),
                                                serverFiles->Path() / "field-journal.txt");
  WriteSettings();
}

void TFtpRunTest::WriteSettings(const TFtpChoice& choice) {
  TSecretStore store(TSecretStore::DefaultConfigFolder());
  const auto password =
      store.Protect(choice.Password.empty() ? TReceiverFtpServer::kPassword : choice.Password);
  // A failure here leaves only this function: the settings file is not written, and the caller
  // carries on.
  ASSERT_TRUE(password) << store.LastError();
  std::string ini = "[Comms Settings]\r\nMode=2\r\n[FTP Settings]\r\n";
  for (int i = 0; i < 4; ++i)
    ini += "IP Field " + std::to_string(i + 1) + "=" + choice.Ip[i] + "\r\n";
  ini += "Server Name=" + choice.ServerName + "\r\nIDType=" + std::to_string(choice.IDType) +
         "\r\nPort=" + (choice.Port.empty() ? std::to_string(server->Port()) : choice.Port) +
         "\r\nUsername=" + TReceiverFtpServer::kUser + "\r\nPassword=" + *password +
         "\r\n[Application Settings]\r\nNoConfigScreens=1\r\n";
  PackageFile("Stowmaster.ini", ini);
}

int TFtpRunTest::Run(const std::string& script) {
  PackageFile("Stowmaster.cfg", script);
  return RunInstall();
}

std::string TFtpRunTest::CloseAndReadLogFile(const std::string& title) {
  EXPECT_TRUE(form->CloseButton->Visible());
  form->Close();
  EXPECT_TRUE(form->Closed());
  // The title must be the one in the script's Title line: "Connect" reads "Connect_log.txt".
  return Read(fs::path(ScriptRun.LogFolder) / (title + "_log.txt"));
}

bool TFtpRunTest::Logged(const std::string& line) const {
  return CountLogged(line) > 0;
}

int TFtpRunTest::CountLogged(const std::string& line) const {
  const auto log = Log();
  return static_cast<int>(std::count(log.begin(), log.end(), line));
}

std::vector<std::string> TFtpRunTest::LogFrom(const std::string& first) const {
  const auto log = Log();
  // When no line matches, the result is empty, so a comparison with the expected lines fails
  // cleanly.
  return {std::find(log.begin(), log.end(), first), log.end()};
}

std::string TFtpRunTest::Dump() const {
  std::string text = "The log:\n";
  for (const auto& line : Log()) text += "  " + line + "\n";
  text += "The server received:\n";
  for (const auto& line : server->Journal()) text += "  " + line + "\n";
  if (form && form->FtpClient) text += "The client's last error: " + form->FtpClient->LastError();
  return text;
}

std::string TFtpRunTest::Outcome() const {
  const auto& lines = form->Memo->Lines();
  return lines.empty() || !form->Memo->Visible() ? std::string() : lines.front();
}

std::vector<std::string> TFtpRunTest::Journal() const {
  // Turns "Big.tap.a1B2c3.~sm" into "Big.tap.TAG.~sm"; exactly six letters or digits count as a
  // tag.
  static const std::regex kTag(R"(\.[A-Za-z0-9]{6}\.~sm)");
  std::vector<std::string> journal = server->Journal();
  for (std::string& line : journal) line = std::regex_replace(line, kTag, ".TAG.~sm");
  return journal;
}

std::vector<std::string> TFtpRunTest::TemporariesOnDisk(const std::string& folder,
                                                        const std::string& target) const {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(OnDisk(folder)))
    if (IsReplacementNameOf(entry.path().filename().string(), target))
      found.push_back(entry.path().filename().string());
  return found;
}

// Takes the command in its rewritten form, with TAG for the tag. Tests also poll this from a
// second thread during a run.
int TFtpRunTest::Journaled(const std::string& command) const {
  const auto journal = Journal();
  return static_cast<int>(std::count(journal.begin(), journal.end(), command));
}

fs::path TFtpRunTest::OnDisk(const std::string& relative) const {
  // Give no leading slash: an absolute path would replace the served folder instead of extending
  // it.
  return disk->Path() / relative;
}

std::string TFtpRunTest::Read(const fs::path& path) {
  // Binary mode keeps line ends as they are; a file that cannot be opened reads as empty.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
