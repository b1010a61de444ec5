// Exchanges of an ordinary install over direct USB: the built program with the USB library's test
// copy over the libusb-level fake receiver, one run a case. Counted from the library's wire trace:
// every packet the program sends but its SUCCESS acknowledgements (a listing request counts
// once, its acknowledgements not at all), less what a script that copies nothing sends. Each
// figure prints beside its goal and the count before turbo was kept for large files. (The
// usb_statements benchmark counts its own way: it adds the download packets the receiver sends.)
// Exits non-zero when a run did not do its work.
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

std::string ReadFile(const fs::path& path) {
  return ReadWholeFile(path);
}

struct TCount {
  int Exchanges = 0;
  std::map<std::string, int> ByKind;
  std::string Problem;
};

void CountSent(const fs::path& trace, TCount& count) {
  static const std::regex packet(R"(OUT 0x([0-9A-Fa-f]{4}) ([a-zA-Z ]+),)");
  std::istringstream lines(ReadFile(trace));
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch match;
    if (!std::regex_search(line, match, packet)) continue;
    if (std::stoi(match[1].str(), nullptr, 16) == 0x0002) continue;
    ++count.Exchanges;
    ++count.ByKind[match[2].str()];
  }
}

struct TCase {
  const char* What;
  const char* Script;
  bool OldFileOnReceiver;
  int Goal;
  int Before;
  // Where the copy lands, below "disk/" (the receiver) or "package/", and the byte it is made of.
  const char* Arrives = nullptr;
  char Fill = 0;
};

TCount RunCase(const TCase& c) {
  TCount count;
  ScratchFolder package, disk, home;
  fs::create_directories(disk.Path() / "ProgramFiles" / "Sub");
  disk.Write("ProgramFiles/Sub/Kept.tap", std::string(34, 'k'));
  disk.Write("ProgramFiles/Down.tap", std::string(34, 'd'));
  if (c.OldFileOnReceiver) disk.Write("ProgramFiles/A.tap", std::string(90, 'o'));
  package.Write("Source/A.tap", std::string(34, 'n'));
  package.Write("Stowmaster.cfg", std::string("Title: Exchanges\r\nMsgTime: 0\r\n") + c.Script);
  const fs::path trace = home.Path() / "trace.txt";
  const TProgramRun program =
      RunOverUsb(package.Path(), home.Path(),
                 {std::string("STOWMASTER_USB_LIBRARY=") + RECEIVER_FAKEUSB_PATH,
                  "STOWMASTER_FAKEUSB_DISK=" + disk.Path().string(),
                  "STOWMASTER_USB_LOCK=" + (home.Path() / "puppy").string(),
                  "STOWMASTER_USB_TIMEOUT_PERCENT=10"});
  if (!program.Started) {
    count.Problem = "the program cannot be started";
    return count;
  }
  CountSent(trace, count);
  const std::string log = ReadFile(package.Path() / "Exchanges_log.txt");
  if (log.find("Communicating with Toppy OK") == std::string::npos)
    count.Problem = "the receiver was not reached";
  const bool copies = std::string(c.Script).find("CopyFile:") != std::string::npos;
  if (copies &&
      (log.find("Successfully copied") == std::string::npos ||
       log.find("Error") != std::string::npos || log.find("Failure") != std::string::npos))
    count.Problem = "the copy did not succeed";
  if (c.Arrives != nullptr) {
    const std::string arrives = c.Arrives;
    const bool onDisk = arrives.rfind("disk/", 0) == 0;
    const fs::path landed =
        onDisk ? disk.Path() / arrives.substr(5) : package.Path() / arrives.substr(8);
    if (ReadFile(landed) != std::string(34, c.Fill))
      count.Problem = "the copy did not arrive whole";
  }
  return count;
}

}  // namespace

int main() {
  const TCase nothing{"a script that copies nothing", "", false, 0, 0};
  const TCase cases[] = {
      {"a new small file by its own CopyFile: line", "CopyFile: A.tap to \\ProgramFiles\\\r\n",
       false, 7, 10, "disk/ProgramFiles/A.tap", 'n'},
      {"replacing a file", "CopyFile: A.tap to \\ProgramFiles\\\r\n", true, 9, 11,
       "disk/ProgramFiles/A.tap", 'n'},
      {"receiver to receiver", "CopyFile: #:\\ProgramFiles\\Sub\\Kept.tap to \\ProgramFiles\\\r\n",
       false, 11, 13, "disk/ProgramFiles/Kept.tap", 'k'},
      {"a download", "CopyFile: #:\\ProgramFiles\\Down.tap to Down.tap\r\n", false, 4, 4,
       "package/Down.tap", 'd'},
  };
  const TCount base = RunCase(nothing);
  if (!base.Problem.empty()) {
    std::fprintf(stderr, "usb_exchanges: %s: %s\n", nothing.What, base.Problem.c_str());
    return 1;
  }
  std::printf("Exchanges of one statement over direct USB (libusb-level fake receiver)\n");
  std::printf("%-46s %9s %6s %8s\n", "case", "exchanges", "goal", "before");
  bool worked = true;
  bool met = true;
  for (const TCase& c : cases) {
    const TCount count = RunCase(c);
    if (!count.Problem.empty()) {
      std::fprintf(stderr, "usb_exchanges: %s: %s\n", c.What, count.Problem.c_str());
      worked = false;
      continue;
    }
    const int own = count.Exchanges - base.Exchanges;
    met = met && own <= c.Goal;
    std::printf("%-46s %9d %6d %8d %s\n", c.What, own, c.Goal, c.Before,
                own <= c.Goal ? "met" : "NOT met");
    std::printf("   by kind:");
    for (const auto& [kind, sent] : count.ByKind) {
      const auto before = base.ByKind.find(kind);
      const int statement = sent - (before == base.ByKind.end() ? 0 : before->second);
      if (statement != 0) std::printf(" %s %d;", kind.c_str(), statement);
    }
    std::printf("\n");
  }
  std::printf("%s\n", met ? "goals met" : "goals NOT met");
  return worked ? 0 : 1;
}
