/*
 * Sets up the event loop, window and working folder that script reading needs, and takes them down
 * in the destructor. StartRun can be called again before each further read.
 */
#include "check/HeadlessRun.h"

#include <unistd.h>

#include <filesystem>

#include "app/RunState.h"
#include "settings/RunDefaults.h"
#include "ui/MessagePanes.h"

THeadlessRun::THeadlessRun(const std::string& packageFolder) {
  std::error_code error;
  previousFolder_ = std::filesystem::current_path(error).string();
  // Resolved before chdir, after which a relative name would mean another folder.
  const auto folder = std::filesystem::absolute(packageFolder, error);
  entered_ = !error && chdir(folder.c_str()) == 0;
  appDir_ = folder.string();
  if (appDir_.empty() || appDir_.back() != '/') appDir_ += '/';
  SetLoop(&loop_);
  form_ = std::make_unique<TMainForm>();
  MainForm = form_.get();
  form_->ShowMessageTimer.OnTimer = ShowTimeComplete;
  form_->FormCreate();
}

THeadlessRun::~THeadlessRun() {
  // The form is destroyed first, while its loop is still set.
  form_.reset();
  MainForm = nullptr;
  ClearRunState();
  SetLoop(nullptr);
  if (!previousFolder_.empty() && chdir(previousFolder_.c_str()) != 0) {
    // Nothing after the check depends on the folder.
  }
}

void THeadlessRun::StartRun() {
  // Clearing also wipes AppDir and CopyFinished, so they are set afterwards.
  ClearRunState();
  ReceiverRun.AppDir = appDir_;
  ReceiverRun.CopyFinished = true;
  ResetRunState();
}
