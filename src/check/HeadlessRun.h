#pragma once
#include <memory>
#include <string>

#include "toolkit/VirtualEventLoop.h"
#include "ui/MainForm.h"

// The state a run's reading steps expect, with nothing shown and no time waited: a window that
// no front end draws, an event loop on virtual time, and the package folder as the working
// folder. Everything is put back when it goes.
class THeadlessRun {
 public:
  // False from Entered() when the folder cannot be entered.
  explicit THeadlessRun(const std::string& packageFolder);
  ~THeadlessRun();
  THeadlessRun(const THeadlessRun&) = delete;
  THeadlessRun& operator=(const THeadlessRun&) = delete;

  bool Entered() const { return entered_; }
  // The run state and window as a run has them before its first read.
  void StartRun();

 private:
  TVirtualEventLoop loop_{0};
  std::unique_ptr<TMainForm> form_;
  std::string appDir_;
  std::string previousFolder_;
  bool entered_ = false;
};
