// Uploads and downloads a 100 MB file through our FTP client and through curl in active mode
// (curl -P -), against the same local pyftpdlib server, and prints both times and their ratio.
// Run: build-<name>/bench/ftp_transfer [megabytes]
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ContentHash.h"
#include "FtpTestServer.h"
#include "ScratchFolder.h"
#include "ftp/PocoFtpClient.h"

// Times two FTP clients in turn on one random payload. In each round our client puts and gets
// ours.bin over a connection opened before any timing, then two curl processes do the same with
// curl.bin, their start and log-in counted in their times. The fastest round of each step is kept,
// and the four resulting files must match the source's hash before a figure is printed. A failed
// check or curl run is thrown to main's handler, which ends the program with status 1.
extern char** environ;

namespace {

constexpr int kRounds = 3;

// An exception from the step passes straight through, so a failed transfer yields no time.
double Seconds(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fixed seed gives the same bytes on every run. They are made one 1 MiB block at a time,
// 131072 values of 8 bytes, so memory use does not grow with the file.
void WriteRandomFile(const std::filesystem::path& path, std::size_t megabytes) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 random(42);
  std::vector<std::uint64_t> block(1024 * 1024 / sizeof(std::uint64_t));
  for (std::size_t i = 0; i < megabytes; ++i) {
    // std::generate takes its generator by value: without std::ref each block would start from the
    // same state and repeat the same bytes.
    std::generate(block.begin(), block.end(), std::ref(random));
    out.write(reinterpret_cast<const char*>(block.data()),
              static_cast<std::streamsize>(block.size() * sizeof(std::uint64_t)));
  }
}

// The credentials go to curl in a netrc file readable by the user alone, never as arguments.
std::filesystem::path WriteNetrc(const std::filesystem::path& folder) {
  const auto path = folder / "netrc";
  // The temporary stream closes at the end of this statement, so the text is on file before curl
  // reads it.
  std::ofstream(path) << "machine 127.0.0.1 login " << TFtpTestServer::kUser << " password "
                      << TFtpTestServer::kPassword << "\n";
  ::chmod(path.c_str(), 0600);
  return path;
}

void RunCurl(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  // These pointers lead into the by-value parameter's strings, which must stay unchanged until the
  // spawn.
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("curl cannot be started (is it installed?)");
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The exit status means something only after a normal exit; a curl killed by a signal counts as
  // failed too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("curl failed");
}

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

}  // namespace

int main(int argc, char** argv) try {
  const std::size_t megabytes = argc > 1 ? std::stoul(argv[1]) : 100;
  ScratchFolder root, local;
  const auto source = local.Path() / "payload.bin";
  WriteRandomFile(source, megabytes);
  const auto sent = ContentHash(source);
  const auto netrc = WriteNetrc(local.Path());
  TFtpTestServer server({"normal", root.Path(), {}});
  const std::string url = "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/";

  TPocoFtpClient client;
  client.SetServerName("127.0.0.1");
  client.SetUserName(TFtpTestServer::kUser);
  client.SetPassword(TFtpTestServer::kPassword);
  client.SetServerPort(server.Port());
  client.Connect();
  Check(client.Connected(), "cannot connect: " + client.LastError());

  const std::vector<std::string> curlBase = {"curl",         "-s", "-S", "--netrc-file",
                                             netrc.string(), "-P", "-"};
  // Start values far above a real time, so the first round replaces them.
  double oursUp = 1e9, oursDown = 1e9, curlUp = 1e9, curlDown = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    oursUp = std::min(oursUp, Seconds([&] {
                        Check(client.PutFile(source.string(), "/ours.bin"),
                              "upload: " + client.LastError());
                      }));
    // Fetches what this round's upload just stored, so the upload must come first.
    oursDown = std::min(oursDown, Seconds([&] {
                          Check(client.GetFile("/ours.bin", (local.Path() / "ours.down").string()),
                                "download: " + client.LastError());
                        }));
    auto up = curlBase, down = curlBase;
    up.insert(up.end(), {"-T", source.string(), url + "curl.bin"});
    down.insert(down.end(), {"-o", (local.Path() / "curl.down").string(), url + "curl.bin"});
    curlUp = std::min(curlUp, Seconds([&] { RunCurl(up); }));
    curlDown = std::min(curlDown, Seconds([&] { RunCurl(down); }));
  }
  // Both clients' figures count only for the bytes that were meant.
  Check(SameContent(root.Path() / "ours.bin", sent), "our upload differs from the source");
  Check(SameContent(local.Path() / "ours.down", sent), "our download differs from the source");
  Check(SameContent(root.Path() / "curl.bin", sent), "curl's upload differs from the source");
  Check(SameContent(local.Path() / "curl.down", sent), "curl's download differs from the source");

  std::printf("FTP transfer of %zu MB over 127.0.0.1, best of %d rounds, active mode\n", megabytes,
              kRounds);
  std::printf("%-10s %10s %10s %10s\n", "", "upload s", "download s", "total s");
  std::printf("%-10s %10.3f %10.3f %10.3f\n", "ours", oursUp, oursDown, oursUp + oursDown);
  std::printf("%-10s %10.3f %10.3f %10.3f\n", "curl -P -", curlUp, curlDown, curlUp + curlDown);
  // The total ratio divides the sums: 0.2 s and 0.4 s against curl's 0.25 s and 0.25 s print 0.80,
  // 1.60 and 1.20. Missing the goal leaves the exit status at 0.
  std::printf("ratio ours/curl: upload %.2f, download %.2f, total %.2f (goal 1.0 or less)\n",
              oursUp / curlUp, oursDown / curlDown, (oursUp + oursDown) / (curlUp + curlDown));
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "ftp_transfer: %s\n", e.what());
  return 1;
}
