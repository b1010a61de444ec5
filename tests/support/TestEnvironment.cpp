#include "TestEnvironment.h"

#include <unistd.h>

#include <filesystem>

#include "RunRecords.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "toolkit/Clock.h"
#include "toolkit/ProcessExit.h"
#include "toolkit/Shell.h"
#include "toolkit/TextMetrics.h"

void TRunTest::SetUp() {
  originalFolder = std::filesystem::current_path().string();
  SetLoop(&loop);
  ClearRunState();
  Screen() = TScreen{};
  SetExitHandler([](int status) { throw EProcessExit(status); });
  // No program is started; a launch just reports 42.
  SetShellLauncher([](const TShellRequest&) { return 42; });
  package = std::make_unique<ScratchFolder>();
  SetProgramPath((package->Path() / "stowmaster").string());
  SetProgramScriptArgument("");
  SetProgramDemoMode(false);
  form = CreateMainWindow();
}

void TRunTest::TearDown() {
  RunRecords::KeepLines("run-log.txt", Log());
  form.reset();
  MainForm = nullptr;
  ClearRunState();
  ResetExitHandler();
  ResetShellLauncher();
  ResetWallClock();
  ResetTextMeasure();
  SetLoop(nullptr);
  std::error_code ignored;
  std::filesystem::current_path(originalFolder, ignored);
  package.reset();
}

std::vector<std::string> TRunTest::Log() const {
  // Entries from LogLineCount on are not part of the log and are left out.
  return {DisplayRun.LogLines.begin(), DisplayRun.LogLines.begin() + DisplayRun.LogLineCount};
}

std::string TRunTest::ProgressText() const {
  const auto& lines = form->ProgressLabel1->Lines();
  return lines.empty() ? std::string() : lines.front();
}

void TRunTest::PackageFile(const std::string& name, const std::string& content) {
  package->Write(name, content);
}

int TRunTest::RunInstall() {
  try {
    form->Activate();
  } catch (const EProcessExit& exit) {
    return exit.Status;
  }
  return -1;
}
