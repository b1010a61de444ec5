#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ScreensTest.h"
#include "app/MainWindow.h"
#include "settings/LogFile.h"
#include "settings/RunDefaults.h"
#include "toolkit/Clock.h"
#include "ui/MessagePanes.h"

namespace fs = std::filesystem;

namespace {

std::tm FixedTime() {
  std::tm when{};
  when.tm_year = 2025 - 1900;
  when.tm_mon = 6;
  when.tm_mday = 14;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 30;
  return when;
}

class LogFileTest : public TScreensTest {
 protected:
  void SetUp() override {
    TScreensTest::SetUp();
    SetWallClock(FixedTime);
  }
  void LogLines(int count) {
    for (int i = 1; i <= count; ++i) AddLogLine("line " + std::to_string(i));
  }
  std::vector<std::string> FileLines(const std::string& relative) const {
    return CrLfLines(package->Read(relative));
  }
  // Files in the folder other than the ones named.
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(LogFileTest, DefaultNameAndTheFileLayout) {
  ResetRunState();
  LogLines(10);
  SaveLogFile(ScriptRun.LogFolder);

  ASSERT_TRUE(package->Exists("Unknown TAP_log.txt"));
  const std::string content = package->Read("Unknown TAP_log.txt");
  const std::vector<std::string> lines = CrLfLines(content);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "Log file for installation of Unknown TAP");
  EXPECT_EQ(lines[1], ShortDateText(FixedTime()) + " @ " + LongTimeText(FixedTime()));
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "line 1");
  EXPECT_EQ(lines[12], "line 10");
  // Every line ends with CR LF, the last one too.
  EXPECT_EQ(content.substr(content.size() - 2), "\r\n");
  std::size_t bareLineFeeds = 0;
  for (std::size_t i = 0; i < content.size(); ++i)
    if (content[i] == '\n' && (i == 0 || content[i - 1] != '\r')) ++bareLineFeeds;
  EXPECT_EQ(bareLineFeeds, 0u);
}

TEST_F(LogFileTest, FullLogKeepsTheFirstLinesAndTheNewest) {
  LogLines(1600);
  SaveLogFile(ReceiverRun.AppDir);
  const std::vector<std::string> lines = FileLines("Unknown TAP_log.txt");
  ASSERT_EQ(lines.size(), 1503u);
  EXPECT_EQ(lines[3 + 1498], "line 1499");
  EXPECT_EQ(lines[1502], "line 1600");
}

TEST_F(LogFileTest, FolderAsTheScriptWritesIt) {
  form->Title->SetCaption("My TAP");
  fs::create_directory(package->Path() / "logs");
  const std::string logs = Package("logs");
  const std::string cases[] = {
      " " + logs + "\\",   // a blank after the directive's colon, a trailing "\"
      logs,                // no trailing separator
      logs + "/",          // a trailing "/"
      "  " + logs + "  ",  // blanks at both ends
  };
  for (const std::string& folder : cases) {
    SCOPED_TRACE("folder \"" + folder + "\"");
    fs::remove(package->Path() / "logs" / "My TAP_log.txt");
    SaveLogFile(folder);
    EXPECT_TRUE(package->Exists("logs/My TAP_log.txt"));
  }
  // Windows separators inside the folder name.
  fs::create_directories(package->Path() / "logs" / "sub");
  SaveLogFile(logs + "\\sub\\");
  EXPECT_TRUE(package->Exists("logs/sub/My TAP_log.txt"));
  // No folder at all: the working folder, which is the program's folder during a run.
  SaveLogFile("   ");
  EXPECT_TRUE(package->Exists("My TAP_log.txt"));
}

TEST_F(LogFileTest, OldLogIsReplacedWhole) {
  PackageFile("Unknown TAP_log.txt", std::string(100000, 'x'));
  LogLines(2);
  SaveLogFile(ReceiverRun.AppDir);
  EXPECT_EQ(FileLines("Unknown TAP_log.txt").size(), 5u);
  const std::vector<std::string> names = Names(package->Path());
  EXPECT_EQ(names, std::vector<std::string>{"Unknown TAP_log.txt"});
}

TEST_F(LogFileTest, LogThatCannotBeWrittenNeverKeepsTheWindowOpen) {
  PackageFile("plain-file", "x");
  fs::create_directory(package->Path() / "a");
  struct Case {
    const char* name;
    std::string folder;
    std::string title;
  };
  const Case cases[] = {
      {"missing folder", Package("no/such/folder"), "Unknown TAP"},
      {"folder is a file", Package("plain-file"), "Unknown TAP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.reset();
    form = CreateMainWindow();
    ScriptRun.LogFolder = c.folder;
    form->Title->SetCaption(c.title);
    EXPECT_NE(LogFileProblem(ScriptRun.LogFolder), "") << "known before the window closes";
    form->CloseButton->Show();  // the run has ended

    testing::internal::CaptureStderr();
    const bool closed = form->Close();
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(closed);
    EXPECT_TRUE(form->Closed());
    EXPECT_NE(errors.find("log file was not written"), std::string::npos) << errors;
  }
}

TEST_F(LogFileTest, ASeparatorInTheTitleKeepsTheLogInItsFolder) {
  fs::create_directory(package->Path() / "a");
  form->Title->SetCaption("a/b");
  LogLines(1);
  SaveLogFile(ScriptRun.LogFolder);
  EXPECT_TRUE(package->Exists("a_b_log.txt"));
  EXPECT_EQ(CrLfLines(package->Read("a_b_log.txt"))[0], "Log file for installation of a/b");
  EXPECT_EQ(Names(package->Path() / "a").size(), 0u);
}

// A package holding the log's name as a link to a file outside it: the link is replaced by the
// log, and the file it pointed at stays byte for byte.
TEST_F(LogFileTest, ALinkInTheLogsPlaceIsReplacedNeverWrittenThrough) {
  const fs::path outside =
      package->Path().parent_path() / (package->Path().filename().string() + "-outside");
  { std::ofstream(outside, std::ios::binary) << "someone's own file\n"; }
  fs::create_symlink(outside, package->Path() / "Unknown TAP_log.txt");
  LogLines(2);
  SaveLogFile(ScriptRun.LogFolder);
  std::ifstream in(outside, std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(outside);
  EXPECT_EQ(kept, "someone's own file\n");
  EXPECT_FALSE(fs::is_symlink(package->Path() / "Unknown TAP_log.txt"));
  EXPECT_EQ(FileLines("Unknown TAP_log.txt").size(), 5u);
}

TEST_F(LogFileTest, AFolderThatTakesTheLogHasNoProblem) {
  ResetRunState();
  EXPECT_EQ(LogFileProblem(ReceiverRun.AppDir), "");
  EXPECT_EQ(LogFileProblem("   "), "") << "the working folder";
}

TEST_F(LogFileTest, ReadOnlyFolderKeepsTheOldLog) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write into a read-only folder";
  PackageFile("ro/Unknown TAP_log.txt", "old log\r\n");
  fs::permissions(package->Path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  LogLines(3);
  testing::internal::CaptureStderr();
  SaveLogFile(Package("ro"));
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("log file was not written"), std::string::npos) << errors;
  EXPECT_EQ(package->Read("ro/Unknown TAP_log.txt"), "old log\r\n");
}

}  // namespace
