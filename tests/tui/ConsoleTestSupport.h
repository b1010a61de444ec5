#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/RunState.h"
#include "toolkit/ProcessExit.h"
#include "toolkit/VirtualEventLoop.h"
#include "tui/ConsoleSession.h"
#include "tui/Terminal.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"

// A terminal that keeps what is written; its kind is set by the test.
class TFakeTerminal : public TTerminal {
 public:
  void Write(const std::string& bytes) override { Output += bytes; }
  bool OutputIsTerminal() const override { return OutputTty; }
  bool InputIsTerminal() const override { return InputTty; }
  bool ReadsKeys() const override { return OutputTty && InputTty; }
  int Width() const override { return Columns; }
  bool TakesHyperlinks() const override { return Hyperlinks; }
  void SetEcho(bool on) override { Echo = on; }
  void UpdateSize() override {}
  void Restore() override { ++Restores; }
  // What was written since the last call.
  std::string Take() {
    std::string taken = Output.substr(taken_);
    taken_ = Output.size();
    return taken;
  }

  std::string Output;
  bool OutputTty = false, InputTty = false, Hyperlinks = false, Echo = true;
  int Columns = 80;
  int Restores = 0;

 private:
  std::size_t taken_ = 0;
};

// The virtual loop with the front end's drawing hook, as the poll loop runs it.
class TFlushingLoop : public TVirtualEventLoop {
 public:
  void ProcessPendingEvents() override {
    TVirtualEventLoop::ProcessPendingEvents();
    if (Hook) Hook();
  }
  void WaitForEvents() override {
    if (Hook) Hook();
    TVirtualEventLoop::WaitForEvents();
  }
  std::function<void()> Hook;
};

// The window model with no run bound, on the virtual loop, and a console session over a fake
// terminal. Tests bind the handlers they need.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLoop(&loop);
    ClearRunState();
    DisplayRun.DisplayProgress = true;
    DisplayRun.MessageTimeUp = true;
    DisplayRun.MsgTime = 2;
    SetExitHandler([](int status) { throw EProcessExit(status); });
    form = std::make_unique<TMainForm>();
    MainForm = form.get();
    form->FormCreate();
    form->ShowMessageTimer.OnTimer = ShowTimeComplete;
  }
  void TearDown() override {
    loop.Hook = nullptr;
    session.reset();
    form.reset();
    MainForm = nullptr;
    ClearRunState();
    ResetExitHandler();
    SetLoop(nullptr);
  }
  // Starts the session with the terminal as the test has set it up.
  void Start() {
    session = std::make_unique<TConsoleSession>(*form, terminal);
    loop.Hook = [this] { session->Idle(); };
  }
  void Draw() { session->Idle(); }

  TFlushingLoop loop;
  TFakeTerminal terminal;
  std::unique_ptr<TMainForm> form;
  std::unique_ptr<TConsoleSession> session;
};
