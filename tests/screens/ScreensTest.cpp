/*
 * Points a test's process state at scratch folders and puts the environment back afterwards.
 * XDG_CONFIG_HOME belongs to the whole process, so SetUp saves it before changing it and TearDown
 * restores or removes it before the scratch folder goes.
 */
#include "ScreensTest.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

void TScreensTest::SetUp() {
  TRunTest::SetUp();
  config = std::make_unique<ScratchFolder>();
  // An unset variable leaves the optional empty, so TearDown can tell it from one set to an empty
  // value.
  if (const char* home = std::getenv("XDG_CONFIG_HOME")) savedConfigHome_ = home;
  setenv("XDG_CONFIG_HOME", config->Path().c_str(), 1);
  ReceiverRun.AppDir = package->Path().string() + "/";
  std::filesystem::current_path(package->Path());
}

void TScreensTest::TearDown() {
  if (savedConfigHome_)
    setenv("XDG_CONFIG_HOME", savedConfigHome_->c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  TRunTest::TearDown();
  config.reset();
}

std::string TScreensTest::Package(const std::string& relative) const {
  return (package->Path() / relative).string();
}

std::vector<std::string> TScreensTest::CrLfLines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t end = content.find("\r\n", start);
    // A last line without CR LF still counts; text that ends with CR LF adds no empty line.
    if (end == std::string::npos) {
      lines.push_back(content.substr(start));
      break;
    }
    lines.push_back(content.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}
