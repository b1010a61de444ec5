// The real program in the terminal running two wildcard statements over direct USB, through the
// receiver simulator at 1 MB/s with MsgTime 0.1: 50 files of 2,000 bytes up into a receiver
// folder, and the same 50 down onto one local name. Once with the folder holding only the 50,
// once with 9,950 further entries beside them (recordings pile up). Prints both wall times and
// their ratio (goal: at most 1.2), and the USB exchanges per file, read from the wire trace
// (goal: at most 7 on average). Exits non-zero when a run did not do its work.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 50;
constexpr int kFurtherEntries = 9950;
constexpr std::size_t kFileSize = 2000;
const char* const kRate = "1000000";

std::string ReadFile(const fs::path& path) {
  return ReadWholeFile(path);
}

std::string Content(int file) {
  std::string content(kFileSize, '\0');
  for (std::size_t i = 0; i < kFileSize; ++i)
    content[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(file) * 7) & 0xFF);
  return content;
}

std::string FileName(int file) {
  char name[32];
  std::snprintf(name, sizeof name, "File%02d.tap", file);
  return name;
}

// One run of the program on a fresh package and receiver disk.
struct TRun {
  double Seconds = 0;
  int Exchanges = 0;
  std::map<std::string, int> ByKind;
  std::string Problem;  // empty when the run did its work
};

// Exchanges as the protocol counts them: every request the program sends (acknowledgements
// of listing and download packets are part of the request they answer), and the start, data
// and end packets of a download, which the receiver sends in place of the program.
void CountExchanges(const fs::path& trace, TRun& run) {
  static const std::regex packet(R"((OUT|IN) 0x([0-9A-Fa-f]{4}) ([a-zA-Z ]+))");
  std::istringstream lines(ReadFile(trace));
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch match;
    if (!std::regex_search(line, match, packet) || line.find("dropped") != std::string::npos)
      continue;
    const int command = std::stoi(match[2].str(), nullptr, 16);
    const bool out = match[1] == "OUT";
    const bool downloadPacket = !out && command >= 0x1009 && command <= 0x100B;
    if (!(out && command != 0x0002) && !downloadPacket) continue;
    ++run.Exchanges;
    ++run.ByKind[match[3].str()];
  }
}

TRun RunProgram(const std::string& script, int furtherEntries) {
  TRun run;
  ScratchFolder package, disk, home;
  fs::create_directories(disk.Path() / "ProgramFiles" / "Sub");
  for (int i = 0; i < furtherEntries; ++i)
    std::ofstream(disk.Path() / "ProgramFiles" / "Sub" /
                  ("Recording " + std::to_string(i) + ".rec"))
        << i;
  for (int file = 0; file < kFiles; ++file)
    package.Write("Source/" + FileName(file), Content(file));
  package.Write("Stowmaster.cfg", script);
  const fs::path trace = home.Path() / "trace.txt";
  const TProgramRun program =
      RunOverUsb(package.Path(), home.Path(),
                 {"STOWMASTER_SIM_DISK=" + disk.Path().string(),
                  std::string("STOWMASTER_USB_LIBRARY=") + RECEIVER_SIM_PATH,
                  std::string("STOWMASTER_SIM_RATE=") + kRate});
  if (!program.Started) {
    run.Problem = "the program cannot be started";
    return run;
  }
  run.Seconds = program.Seconds;
  CountExchanges(trace, run);

  const std::string log = ReadFile(package.Path() / "Statements_log.txt");
  const bool copies = script.find("CopyFile:") != std::string::npos;
  if (log.find("Communicating with Toppy OK") == std::string::npos)
    run.Problem = "the receiver was not reached";
  if (!copies) return run;
  std::size_t copied = 0;
  for (std::size_t at = log.find("Successfully copied"); at != std::string::npos;
       at = log.find("Successfully copied", at + 1))
    ++copied;
  if (copied != 2 * kFiles || log.find("Error") != std::string::npos ||
      log.find("Failure") != std::string::npos)
    run.Problem = "not every copy succeeded (" + std::to_string(copied) + " did)";
  for (int file = 0; file < kFiles; ++file)
    if (ReadFile(disk.Path() / "ProgramFiles" / "Sub" / FileName(file)) != Content(file))
      run.Problem = FileName(file) + " did not arrive whole";
  const std::string down = ReadFile(package.Path() / "Down.tap");
  bool downIsOne = false;
  for (int file = 0; file < kFiles; ++file) downIsOne = downIsOne || down == Content(file);
  if (!downIsOne) run.Problem = "the local file is none of the receiver's files";
  return run;
}

}  // namespace

int main() {
  const std::string head = "Title: Statements\r\nMsgTime: 0.1\r\n";
  const std::string statements =
      "CopyFile: *.tap to \\ProgramFiles\\Sub\\\r\n"
      "CopyFile: #:\\ProgramFiles\\Sub\\*.tap to Down.tap\r\n";
  const TRun opening = RunProgram(head, 0);
  const TRun few = RunProgram(head + statements, 0);
  const TRun many = RunProgram(head + statements, kFurtherEntries);
  for (const TRun* run : {&opening, &few, &many}) {
    if (run->Problem.empty()) continue;
    std::fprintf(stderr, "usb_statements: %s\n", run->Problem.c_str());
    return 1;
  }
  const double perFile = (few.Exchanges - opening.Exchanges) / (2.0 * kFiles);
  const double perFileMany = (many.Exchanges - opening.Exchanges) / (2.0 * kFiles);
  const double ratio = many.Seconds / few.Seconds;
  std::printf("%d files up by a wildcard and %d down onto one name, USB at 1 MB/s, MsgTime 0.1\n",
              kFiles, kFiles);
  std::printf("%-34s %8s %16s\n", "receiver folder", "wall s", "exchanges/file");
  std::printf("%-34s %8.2f %16.2f\n", "the 50 files only", few.Seconds, perFile);
  std::printf("%-34s %8.2f %16.2f\n", "the 50 and 9,950 further entries", many.Seconds,
              perFileMany);
  std::printf("exchanges of the statements by kind (the 50-file folder):");
  for (const auto& [kind, count] : few.ByKind) {
    const auto before = opening.ByKind.find(kind);
    const int own = count - (before == opening.ByKind.end() ? 0 : before->second);
    if (own != 0) std::printf(" %s %d;", kind.c_str(), own);
  }
  std::printf(
      "\nratio 10,000 entries / 50: %.2f (goal at most 1.2); exchanges per file %.2f "
      "(goal at most 7)\n",
      ratio, perFileMany);
  const bool met = ratio <= 1.2 && perFile <= 7 && perFileMany <= 7;
  std::printf(
      "counted here: every request the program sends (listing and download acknowledgements "
      "belong to their request) plus the start, data and end packets of each download, which the "
      "receiver sends; usb_exchanges counts only what the program sends, per statement\n");
  std::printf("%s\n", met ? "goals met" : "goals NOT met");
  return met ? 0 : 1;
}
