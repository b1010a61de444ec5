#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "TestEnvironment.h"

// A run test whose process state points at scratch folders only: the package folder is the
// program's folder and the working folder, and the per-user key lives in a scratch config
// folder, never in the real one.
class TScreensTest : public TRunTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Package(const std::string& relative = "") const;
  std::string ConfigHome() const { return config->Path().string(); }
  // The file's lines, split at CR LF.
  static std::vector<std::string> CrLfLines(const std::string& content);

  std::unique_ptr<ScratchFolder> config;

 private:
  std::optional<std::string> savedConfigHome_;
};
