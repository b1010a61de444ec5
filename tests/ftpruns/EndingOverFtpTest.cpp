// A second termination signal while an FTP download holds the event loop: the transfer is
// aborted (ABOR), its temporary file goes, the old file stays, and the program ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "FtpRunTest.h"
#include "app/ClosePaths.h"
#include "toolkit/EndingSignals.h"
#include "toolkit/EventLoop.h"
#include "toolkit/ProcessExit.h"

namespace fs = std::filesystem;

namespace {

class EndingOverFtpTest : public TFtpRunTest {};

TEST_F(EndingOverFtpTest, ASecondSignalAbortsTheDownload) {
  StartServer("slow_transfer");
  ResetTerminationSignals();
  std::ofstream(OnDisk("ProgramFiles/Big.tap"), std::ios::binary) << std::string(4 << 20, 'n');
  PackageFile("Destination/Big.tap", "the old copy");
  std::vector<std::string> namesAtExit;
  SetExitHandler([&](int status) {
    for (const auto& entry : fs::directory_iterator(package->Path() / "Destination"))
      namesAtExit.push_back(entry.path().filename());
    throw EProcessExit(status);
  });
  // As the signal handler and the signal relay do: counted at once, served by the loop later.
  std::atomic<bool> over{false};
  std::thread signaller([&] {
    while (!over && Journaled("RETR /ProgramFiles/Big.tap") == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int i = 0; i < 2; ++i) {
      CountTerminationSignal();
      Loop().Post([] { EndOnTerminationSignal(); });
    }
  });
  const int status = Run("CopyFile: #:\\ProgramFiles\\Big.tap to Big.tap\r\n");
  over = true;
  signaller.join();
  ResetTerminationSignals();
  SCOPED_TRACE(Dump());
  EXPECT_EQ(status, 1);
  EXPECT_EQ(Journaled("ABOR"), 1);
  EXPECT_EQ(namesAtExit, std::vector<std::string>{"Big.tap"}) << "no temporary file left";
  EXPECT_EQ(Read(package->Path() / "Destination/Big.tap"), "the old copy");
}

}  // namespace
