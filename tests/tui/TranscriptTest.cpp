// The real program in the terminal face inside tmux, a terminal as a person has one, at 80x24
// and at 40x15: every message the run shows stays in the transcript whole. Each shown message's
// log line, as the terminal displays it, is the transcript's rows from where it starts, joined
// with blanks.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "ProgramRun.h"
#include "tui/DisplayText.h"

namespace fs = std::filesystem;

namespace {
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// A tmux server of the test's own, with one window running one command.
class TTmux {
 public:
  TTmux(const fs::path& folder, int columns, int rows, const std::string& command)
      : socket_((folder / "tmux.sock").string()) {
    Run("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
        Quoted(command));
    Run("set-option -g remain-on-exit on");
    Run("set-option -g history-limit 5000");
  }
  ~TTmux() { Run("kill-server"); }

  std::string Run(const std::string& arguments) const {
    const std::string command =
        "tmux -S " + Quoted(socket_) + " -f /dev/null " + arguments + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
      pclose(pipe);
    }
    return out;
  }
  // The scrollback and the screen, a row a line, without the blanks that pad the rows.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    std::istringstream in(Run("capture-pane -p -S - -E -"));
    for (std::string row; std::getline(in, row);) {
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
  bool Ended() const { return Run("display-message -p '#{pane_dead}'").rfind("1", 0) == 0; }
  // Waits until the screen ends with one of the texts; returns it, or an empty text.
  std::string WaitForPrompt(const std::vector<std::string>& texts) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && !Ended()) {
      // The live area's rows are the prompt cut to the width, so they are joined as they are.
      const auto rows = Rows();
      std::string bottom;
      for (std::size_t i = rows.size() > 3 ? rows.size() - 3 : 0; i < rows.size(); ++i)
        bottom += rows[i];
      for (const std::string& text : texts)
        if (bottom.ends_with(text)) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }
  bool WaitForEnd() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline)
      if (Ended()) return true;
    return false;
  }
  void Type(const std::string& keys) const { Run("send-keys -l " + Quoted(keys)); }
  void Enter() const { Run("send-keys Enter"); }

 private:
  std::string socket_;
};

// Log lines of the run that were only logged, never shown.
bool OnlyLogged(const std::string& line) {
  return line.rfind("About to process line: ", 0) == 0 || line.rfind("Title set to ", 0) == 0 ||
         line.rfind("Trying to open FTP connection to server: ", 0) == 0 ||
         line.rfind("Log file for installation of ", 0) == 0 || IsDateLine(line) || line.empty();
}

// The message is the transcript's rows from one on, joined with the separator.
bool InTranscript(const std::string& message, const std::vector<std::string>& rows,
                  const std::string& separator = " ") {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string joined;
    for (std::size_t j = i; j < rows.size() && joined.size() < message.size(); ++j) {
      joined += (j > i ? separator : "") + rows[j];
      if (joined == message) return true;
    }
  }
  return false;
}

struct TTerminalSize {
  int columns, rows;
};
}  // namespace

class TranscriptTest : public TProgramRunTest, public ::testing::WithParamInterface<TTerminalSize> {
 protected:
  void SetUp() override {
    TProgramRunTest::SetUp();
    if (HasFatalFailure()) return;
    if (std::system("tmux -V >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "needs tmux (scripts/setup.sh installs it)";
    KeepSettingsInScratch();
  }

  // Runs the package in tmux at the test's size, answering Yes to each question, and closes it.
  // With `widenAt` the terminal grows by ten columns while the first question waits.
  void RunInTmux(bool widenAt = false) {
    const TTerminalSize size = GetParam();
    widest = size.columns;
    const std::string command = "env TERM=tmux-256color " + Quoted(program.string()) +
                                " --console --package " + Quoted(package.Path().string());
    TTmux tmux(home.Path(), size.columns, size.rows, command);
    for (std::size_t answered = 0;;) {
      const std::string prompt = tmux.WaitForPrompt({"[y/n]", "(end of input closes the window):"});
      ASSERT_FALSE(prompt.empty()) << Joined(tmux.Rows());
      if (prompt != "[y/n]") break;
      if (widenAt && answered == 0) {
        widest = size.columns + 10;
        tmux.Run("resize-window -x " + std::to_string(widest) + " -y " + std::to_string(size.rows));
        ASSERT_EQ(tmux.WaitForPrompt({"[y/n]"}), "[y/n]") << "the question is drawn again";
      }
      tmux.Type("y");
      tmux.Enter();
      // The answer is in the transcript before the next prompt is looked for.
      ++answered;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (Answers(tmux.Rows()) < answered && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The closing prompt may have wrapped onto several rows; Enter answers it all the same.
    tmux.Enter();
    ASSERT_TRUE(tmux.WaitForEnd());
    transcript = tmux.Rows();
  }

  // Below 40 columns rows are filled to the width, words or not, so they join as they are;
  // the transcript drops the blanks that end its rows, so blanks are not compared there.
  void ExpectEveryShownMessageWhole(const std::string& title) {
    const auto log = LogLines(title);
    ASSERT_GT(log.size(), 3u) << "no log";
    const bool hard = GetParam().columns < kWordWrapColumns;
    auto blankless = [](std::string text) {
      std::erase(text, ' ');
      return text;
    };
    std::vector<std::string> rows = transcript;
    if (hard) std::transform(rows.begin(), rows.end(), rows.begin(), blankless);
    int checked = 0;
    for (const std::string& line : log) {
      if (OnlyLogged(line)) continue;
      ++checked;
      const std::string shown = hard ? blankless(ToDisplay(line)) : ToDisplay(line);
      EXPECT_TRUE(InTranscript(shown, rows, hard ? "" : " ")) << line << "\n" << Joined(transcript);
    }
    EXPECT_GT(checked, 2);
    for (const std::string& row : transcript) EXPECT_LE(DisplayWidth(row), widest) << row;
  }

  static std::size_t Answers(const std::vector<std::string>& rows) {
    return static_cast<std::size_t>(std::count(rows.begin(), rows.end(), "[y/n] y"));
  }
  static std::string Joined(const std::vector<std::string>& rows) {
    std::string all;
    for (const auto& row : rows) all += row + "\n";
    return all;
  }

  std::vector<std::string> transcript;
  int widest = 0;
};

TEST_P(TranscriptTest, AFailedFtpLogOnKeepsItsWholeAdvice) {
  WriteScript("Title: Failed Log On\r\nMsgTime: 0.05\r\nMkDir: \\ProgramFiles\\Made\r\n");
  package.Write("Stowmaster.ini",
                "[Comms Settings]\r\nMode=2\r\n[FTP Settings]\r\nIP Field 1=127\r\n"
                "IP Field 2=0\r\nIP Field 3=0\r\nIP Field 4=1\r\nIDType=0\r\nPort=" +
                    std::to_string(ClosedPort()) +
                    "\r\n[Application Settings]\r\nNoConfigScreens=1\r\n");
  RunInTmux();
  ExpectEveryShownMessageWhole("Failed Log On");
  if (GetParam().columns >= kWordWrapColumns) {
    EXPECT_TRUE(InTranscript(
        "Unable to log onto server - check your firewall is allowing access by Stowmaster, your "
        "server is on, and that you entered correct settings, then close Stowmaster and try again",
        transcript));
  }
}

// The terminal grows while the question waits: the question is drawn again and answered once.
TEST_P(TranscriptTest, AWholeRunKeepsEveryMessageOfThePackageAndTheFinalOne) {
  WriteScript(
      "Title: Whole Run\r\nUseDemoMode\r\nMsgTime: 0.05\r\n"
      "SuccessMsg: Channel Guide 2.1 has been installed on your Toppy - restart the Toppy to use "
      "the new version and its skins\r\n"
      "ShowMessage: Welcome to the Channel Guide 2.1 installer && This is a demonstration: every "
      "step is shown, but no receiver is contacted. [0.05]\r\n"
      "ShowMessage: A second message of the package's own, which the next must not overwrite "
      "[0.05]\r\n"
      "UserConditional: Should Channel Guide start by itself whenever the Toppy is switched on "
      "(Y/N)?\r\n"
      "Help: Answer Yes to put the program in the Auto Start folder, No to start it yourself "
      "from the TAP list.\r\n"
      "  MkDir: \\ProgramFiles\\Auto Start\r\n"
      "EndCondition:\r\n"
      "MkDir: \\ProgramFiles\\Settings\\ChannelGuide\r\n");
  package.Write("Stowmaster.ini", "[Application Settings]\r\nNoConfigScreens=1\r\n");
  RunInTmux(true);
  EXPECT_EQ(Answers(transcript), 1u) << "the question, drawn again, took its one answer";
  ExpectEveryShownMessageWhole("Whole Run");
}

INSTANTIATE_TEST_SUITE_P(Sizes, TranscriptTest,
                         ::testing::Values(TTerminalSize{80, 24}, TTerminalSize{40, 15},
                                           TTerminalSize{30, 10}),
                         [](const auto& info) {
                           return std::to_string(info.param.columns) + "x" +
                                  std::to_string(info.param.rows);
                         });
