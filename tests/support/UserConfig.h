#pragma once
#include <memory>
#include <string>

#include "ScratchFolder.h"

// A user config folder of the test's own ($XDG_CONFIG_HOME/stowmaster), so that no test reads
// or writes the settings of the person running the tests. The variable is put back at the end.
class TUserConfig {
 public:
  TUserConfig();
  ~TUserConfig();
  TUserConfig(const TUserConfig&) = delete;
  TUserConfig& operator=(const TUserConfig&) = delete;

  // Writes the user's stowmaster.conf with "[Firmware]" "Loader=" the given command line.
  void SetLoader(const std::string& commandLine) const;
  // An executable shell script outside the package folder, as a user's own loader is; the
  // full path.
  std::string Script(const std::string& name, const std::string& body) const;

 private:
  ScratchFolder home_;
  bool hadConfigHome_ = false;
  std::string savedConfigHome_;
};
