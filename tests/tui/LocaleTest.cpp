// One failing run over USB (the receiver simulator as the USB library) in a German locale, in
// the window and in the terminal: the two logs are the same, and both USB traces write their
// times with a point. Dates follow the user's locale in both; numbers follow neither.
#include <signal.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <thread>

#include "ProgramRun.h"

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// The time stamps that begin the trace's lines.
std::vector<std::string> Stamps(const std::string& trace) {
  std::vector<std::string> stamps;
  static const std::regex stamp(R"(^ *([0-9]+[.,][0-9]+) )");
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    if (std::regex_search(line, match, stamp)) stamps.push_back(match[1]);
  }
  return stamps;
}
}  // namespace

class LocaleTest : public TProgramRunTest {
 protected:
  void SetUp() override {
    TProgramRunTest::SetUp();
    if (HasFatalFailure()) return;
    if (!fs::exists(STOWMASTER_RECEIVER_SIM)) GTEST_SKIP() << "needs the receiver simulator";
    const fs::path locales = home.Path() / "locales";
    fs::create_directories(locales);
    const std::string make =
        "localedef -i de_DE -f UTF-8 '" + (locales / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0)
      GTEST_SKIP() << "needs localedef and the de_DE source (scripts/setup.sh installs locales)";
    KeepSettingsInScratch();
    environment.Set("LOCPATH", locales.string());
    environment.Set("LANG", "de_DE.UTF-8");
    environment.Set("LC_ALL", "");
    environment.Set("LANGUAGE", "de");
    environment.Set("STOWMASTER_SIM_DISK", disk.Path().string());
    fs::create_directories(disk.Path() / "ProgramFiles");
    environment.Set("STOWMASTER_USB_LIBRARY", STOWMASTER_RECEIVER_SIM);
    package.Write("Stowmaster.ini",
                  "[Comms Settings]\r\nMode=0\r\n[Application Settings]\r\nNoConfigScreens=1\r\n");
    WriteScript(
        "Title: Locale Run\r\nMsgTime: 0.05\r\nCopyFile: Missing.tap to \\ProgramFiles\\\r\n");
  }

  // The log without its date line, and the trace, of one run ended from outside once it is over.
  std::pair<std::vector<std::string>, std::string> RunIn(const std::string& face,
                                                         std::size_t listings) {
    const fs::path trace = home.Path() / ("trace-" + face + ".txt");
    environment.Set("STOWMASTER_USB_TRACE", trace.string());
    std::vector<std::string> argv{program.string(), "--package", package.Path().string()};
    if (face == "terminal") argv.insert(argv.begin() + 1, "--console");
    // The window is drawn offscreen: no display is needed, and none is asked for.
    environment.Set("QT_QPA_PLATFORM", "offscreen");
    TChildProcess child(argv);
    if (face == "terminal") {
      EXPECT_TRUE(child.WaitFor("Press Enter to close", kRunLimit)) << child.Output();
    } else {
      // The window says nothing: the run is over once the trace has the folder test's listing.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      while (Count(ReadAll(trace), "end of listing") < listings &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    child.Signal(SIGTERM);
    EXPECT_EQ(child.Wait(30), 1) << face << "\n" << child.Output();
    EXPECT_EQ(face == "window", child.Output().find("Press Enter") == std::string::npos)
        << face << " ran in the other face:\n"
        << child.Output();
    auto log = LogLines("Locale Run");
    if (log.size() > 1) log.erase(log.begin() + 1);
    fs::remove(package.Path() / "Locale Run_log.txt");
    return {log, ReadAll(trace)};
  }

  ScratchFolder disk;
};

TEST_F(LocaleTest, TheWindowAndTheTerminalLogAFailingRunAlike) {
  const auto [terminalLog, terminalTrace] = RunIn("terminal", 0);
  const auto [windowLog, windowTrace] = RunIn("window", Count(terminalTrace, "end of listing"));
  EXPECT_NE(
      std::find(terminalLog.begin(), terminalLog.end(), "Sorry - not completed satisfactorily"),
      terminalLog.end());
  EXPECT_EQ(windowLog, terminalLog);
  for (const auto& [face, trace] :
       {std::pair{"terminal", terminalTrace}, {"window", windowTrace}}) {
    const auto stamps = Stamps(trace);
    EXPECT_GT(stamps.size(), 5u) << face;
    for (const std::string& stamp : stamps) EXPECT_EQ(stamp.find(','), std::string::npos) << face;
  }
}
