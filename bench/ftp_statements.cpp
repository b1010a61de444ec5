// The two statements of a package's usual work over FTP, behind a network that adds 20 ms to
// every reply: 50 files of 2,000 bytes up by a wildcard into a receiver folder, and 50 down by
// a wildcard onto one local name, no ":NoOverwrite". Our whole run (the real run on the
// virtual loop, so that display times cost nothing; "MsgTime: 0") beside lftp's "mirror -R"
// and "mget" of the same files from the same pyftpdlib server, both in active mode (PORT),
// each statement a session of its own with its log-in. Prints the commands each side sent and
// the wall time; checks that every file arrived byte for byte and exits non-zero when not.
// Goal: no more commands than lftp, and no more time.
// Run: build-<name>/bench/ftp_statements
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "DelayingProxy.h"
#include "FtpTestServer.h"
#include "ScratchFolder.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/RunState.h"
#include "settings/SecretStore.h"
#include "toolkit/EventLoop.h"
#include "toolkit/ProcessExit.h"
#include "toolkit/Shell.h"
#include "toolkit/VirtualEventLoop.h"
#include "ui/MainForm.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 50;
constexpr std::size_t kFileSize = 2000;
constexpr std::chrono::milliseconds kLatency{20};
// Active mode, as our client speaks it.
constexpr const char* kLftpMode = "set ftp:passive-mode off";

struct TFigures {
  int Commands = 0;
  double Seconds = 0;
};

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string RandomBytes(std::mt19937& random) {
  std::string bytes(kFileSize, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

std::string Numbered(const std::string& stem, int i, const std::string& type) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d%s", stem.c_str(), i, type.c_str());
  return name;
}

TFigures Measure(TDelayingProxy& proxy, const std::function<void()>& work) {
  proxy.TakeCommandCount();
  const auto start = std::chrono::steady_clock::now();
  work();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {proxy.TakeCommandCount(), seconds};
}

// The package folder with its settings file choosing FTP through the proxy; the password is
// stored protected, under a configuration folder of the bench's own.
void WriteSettings(const ScratchFolder& package, int port) {
  TSecretStore store(TSecretStore::DefaultConfigFolder());
  const auto password = store.Protect(TFtpTestServer::kPassword);
  Check(password.has_value(), "the password cannot be protected: " + store.LastError());
  package.Write("Stowmaster.ini",
                "[Comms Settings]\r\nMode=2\r\n[FTP Settings]\r\nIP Field 1=127\r\nIP Field "
                "2=0\r\nIP Field 3=0\r\nIP Field 4=1\r\nServer Name=receiver\r\nIDType=0\r\n"
                "Port=" +
                    std::to_string(port) + "\r\nUsername=" + TFtpTestServer::kUser +
                    "\r\nPassword=" + *password +
                    "\r\n[Application Settings]\r\nNoConfigScreens=1\r\n");
}

// One whole run of the program on the script, as the window's first activation starts it.
void RunOurs(const ScratchFolder& package, const std::string& statement) {
  package.Write("Stowmaster.cfg", "Title: FTP statements\r\nMsgTime: 0\r\n" + statement + "\r\n");
  TVirtualEventLoop loop(10);
  SetLoop(&loop);
  ClearRunState();
  SetProgramPath((package.Path() / "stowmaster").string());
  SetProgramScriptArgument("");
  SetProgramDemoMode(false);
  std::unique_ptr<TMainForm> form = CreateMainWindow();
  try {
    form->Activate();
  } catch (const EProcessExit&) {
    Check(false, "our run ended the process");
  }
  const bool failed = ReceiverRun.InstallFailed;
  const bool ended = form->CloseButton->Visible();
  form.reset();
  MainForm = nullptr;
  ClearRunState();
  SetLoop(nullptr);
  Check(ended && !failed, "our run did not complete satisfactorily: " + statement);
}

void RunLftp(const fs::path& commands, const fs::path& home) {
  const std::string file = commands.string();
  std::vector<std::string> arguments = {"lftp", "-f", file};
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Its own home: no settings or bookmarks of the user's take part.
  std::string homeVariable = "HOME=" + home.string();
  std::vector<char*> env = {homeVariable.data(), nullptr};
  pid_t pid = -1;
  if (::posix_spawnp(&pid, "lftp", nullptr, nullptr, argv.data(), env.data()) != 0)
    throw std::runtime_error("lftp cannot be started (scripts/setup.sh installs it)");
  int status = 0;
  ::waitpid(pid, &status, 0);
  Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "lftp failed");
}

// lftp's commands in a file readable by the user alone: the password is in no argument.
fs::path LftpScript(const fs::path& folder, const std::string& name, int port,
                    const std::string& work) {
  const fs::path path = folder / name;
  std::ofstream(path) << "set cmd:fail-exit yes\n"
                      << kLftpMode << "\nset net:max-retries 1\nset net:timeout 20\n"
                      << "open -u " << TFtpTestServer::kUser << "," << TFtpTestServer::kPassword
                      << " -p " << port << " 127.0.0.1\n"
                      << work << "\nquit\n";
  ::chmod(path.c_str(), 0600);
  return path;
}

void PrintRow(const char* who, const char* what, const TFigures& f) {
  std::printf("%-6s %-34s %9d %9.3f %9.1f\n", who, what, f.Commands, f.Seconds,
              f.Seconds * 1000.0 / kFiles);
}

}  // namespace

int main() try {
  ScratchFolder disk, package, lftpLocal, config;
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  SetExitHandler([](int status) { throw EProcessExit(status); });
  SetShellLauncher([](const TShellRequest&) { return 42; });

  std::mt19937 random(17);
  std::vector<std::string> up(kFiles), down(kFiles);
  for (int i = 0; i < kFiles; ++i) {
    up[i] = RandomBytes(random);
    down[i] = RandomBytes(random);
    package.Write("Source/" + Numbered("F", i, ".tap"), up[i]);
    lftpLocal.Write("Up/" + Numbered("F", i, ".tap"), up[i]);
    disk.Write("ProgramFiles/Sub/" + Numbered("D", i, ".dat"), down[i]);
  }
  fs::create_directories(disk.Path() / "ProgramFiles/Up");
  fs::create_directories(lftpLocal.Path() / "Down");

  TFtpTestServer server({"normal", disk.Path(), {}});
  TDelayingProxy proxy(server.Port(), kLatency);
  WriteSettings(package, proxy.Port());

  const TFigures oursUp =
      Measure(proxy, [&] { RunOurs(package, "CopyFile: *.tap to \\ProgramFiles\\Up\\"); });
  const TFigures oursDown = Measure(
      proxy, [&] { RunOurs(package, "CopyFile: #:\\ProgramFiles\\Sub\\*.dat to Saved.dat"); });
  const fs::path mirror =
      LftpScript(lftpLocal.Path(), "mirror.lftp", proxy.Port(),
                 "mirror -R " + (lftpLocal.Path() / "Up").string() + " /ProgramFiles/UpLftp");
  const fs::path mget = LftpScript(
      lftpLocal.Path(), "mget.lftp", proxy.Port(),
      "lcd " + (lftpLocal.Path() / "Down").string() + "\ncd /ProgramFiles/Sub\nmget *.dat");
  const TFigures lftpUp = Measure(proxy, [&] { RunLftp(mirror, lftpLocal.Path()); });
  const TFigures lftpDown = Measure(proxy, [&] { RunLftp(mget, lftpLocal.Path()); });

  for (int i = 0; i < kFiles; ++i) {
    const std::string upName = Numbered("F", i, ".tap"), downName = Numbered("D", i, ".dat");
    Check(Read(disk.Path() / "ProgramFiles/Up" / upName) == up[i], "our upload differs: " + upName);
    Check(Read(disk.Path() / "ProgramFiles/UpLftp" / upName) == up[i], "lftp's upload differs");
    Check(Read(lftpLocal.Path() / "Down" / downName) == down[i], "lftp's download differs");
  }
  Check(!fs::exists(disk.Path() / "ProgramFiles/Up" / (Numbered("F", 0, ".tap") + ".~sm")),
        "a temporary upload was left");
  // Onto one local name: the last match in the listing's order is what stays.
  Check(Read(package.Path() / "Saved.dat") == down[kFiles - 1], "our download differs");

  std::printf(
      "FTP, %d files of %zu bytes each way, %lld ms added to every reply, active mode "
      "(PORT) on both sides\n",
      kFiles, kFileSize, static_cast<long long>(kLatency.count()));
  std::printf("each a session with its own log-in; lftp %s, its mget keeps each file's name\n",
              kLftpMode);
  std::printf("%-6s %-34s %9s %9s %9s\n", "", "statement", "commands", "seconds", "ms/file");
  PrintRow("ours", "CopyFile: *.tap to folder", oursUp);
  PrintRow("lftp", "mirror -R", lftpUp);
  PrintRow("ours", "CopyFile: #:..\\*.dat to Saved.dat", oursDown);
  PrintRow("lftp", "mget *.dat", lftpDown);
  const TFigures ours{oursUp.Commands + oursDown.Commands, oursUp.Seconds + oursDown.Seconds};
  const TFigures lftp{lftpUp.Commands + lftpDown.Commands, lftpUp.Seconds + lftpDown.Seconds};
  PrintRow("ours", "both", ours);
  PrintRow("lftp", "both", lftp);
  std::printf("ratio ours/lftp: commands %.2f, time %.2f (goal 1.0 or less for both)\n",
              static_cast<double>(ours.Commands) / lftp.Commands, ours.Seconds / lftp.Seconds);
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "ftp_statements: %s\n", e.what());
  return 1;
}
