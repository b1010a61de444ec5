// The example package run in the real window on virtual time, with the user's actions as steps
// that each wait for their screen.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RunRecords.h"
#include "ScratchFolder.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/RunState.h"
#include "gui/ControlWidgets.h"
#include "gui/GuiFrontEnd.h"
#include "gui/WindowWidget.h"
#include "receiver/ReceiverRunState.h"
#include "toolkit/TextMetrics.h"
#include "toolkit/VirtualEventLoop.h"
#include "ui/DisplayRunState.h"
#include "ui/MainForm.h"

class ExampleWindowRun : public ::testing::Test {
 protected:
  struct TStep {
    std::function<bool()> Screen;
    std::function<void()> Action;
  };

  void SetUp() override {
    SetLoop(&loop);
    ClearRunState();
    UseQtFontMetrics();
    std::filesystem::copy(STOWMASTER_SOURCE_DIR "/examples/demo", package.Path(),
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(STOWMASTER_FIXTURES "/splash-320x240.jpg",
                               package.Path() / "Splash.jpg");
    setenv("XDG_CONFIG_HOME", (package.Path() / "config").c_str(), 1);
    SetProgramPath((package.Path() / "stowmaster").string());
    SetProgramScriptArgument("");
  }
  void TearDown() override {
    RunRecords::KeepLines("run-log.txt", {DisplayRun.LogLines.begin(),
                                          DisplayRun.LogLines.begin() + DisplayRun.LogLineCount});
    widgets.reset();
    form.reset();
    ResetTextMeasure();
    unsetenv("XDG_CONFIG_HOME");
    SetLoop(nullptr);
  }

  // The example's script as one of two to choose from, so that the run starts with the choice.
  void OfferAScriptChoice() {
    std::filesystem::rename(package.Path() / "Stowmaster.cfg",
                            package.Path() / "Stowmaster Full.cfg");
    package.Write("Stowmaster.cfg", "AllowExtraCfg\r\n");
    package.Write("Stowmaster Quick.cfg",
                  "##Summary: Short run of one message\r\n##Details: Shows one message.\r\n"
                  "UseDemoMode\r\nShowMessage: Quick [1]\r\n");
  }

  void OpenWindow() {
    form = CreateMainWindow();
    widgets = std::make_unique<TControlWidgets>(*form);
    widgets->Window().show();
  }

  // Each step waits for its screen, acts, and only then lets the next one wait for its own.
  void Steps(std::vector<TStep> steps) {
    auto all = std::make_shared<std::vector<TStep>>(std::move(steps));
    Arm(all, 0);
  }

  TVirtualEventLoop loop{5.0};
  ScratchFolder package;
  std::unique_ptr<TMainForm> form;
  std::unique_ptr<TControlWidgets> widgets;

 private:
  void Arm(const std::shared_ptr<std::vector<TStep>>& steps, std::size_t index) {
    if (index >= steps->size()) return;
    loop.When((*steps)[index].Screen, [this, steps, index] {
      (*steps)[index].Action();
      Arm(steps, index + 1);
    });
  }
};
