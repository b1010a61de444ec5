#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "app/RunState.h"
#include "toolkit/VirtualEventLoop.h"
#include "ui/MainForm.h"

// A fresh process state for one test: the virtual loop, a default run state, the main window
// with its handlers bound, exits turned into EProcessExit, and a scratch package folder that
// stands for the program's folder.
class TRunTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The lines logged so far, oldest first.
  std::vector<std::string> Log() const;
  // The first line of the progress pane.
  std::string ProgressText() const;
  // Writes a file into the package folder.
  void PackageFile(const std::string& name, const std::string& content);
  // Runs the activation handler: the whole run, as on the first activation of the window.
  // Returns the exit status if the run ended the process, or -1.
  int RunInstall();

  TVirtualEventLoop loop;
  std::unique_ptr<TMainForm> form;
  std::unique_ptr<ScratchFolder> package;
  std::string originalFolder;
};
