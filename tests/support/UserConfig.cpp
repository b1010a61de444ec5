/*
 * Points XDG_CONFIG_HOME at a scratch folder for the object's lifetime and puts settings and
 * scripts there on request.
 */
#include "UserConfig.h"

#include <sys/stat.h>

#include <cstdlib>

TUserConfig::TUserConfig() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME")) {
    hadConfigHome_ = true;
    // Copied before setenv, which may make the pointer from getenv invalid.
    savedConfigHome_ = config;
  }
  setenv("XDG_CONFIG_HOME", home_.Path().c_str(), 1);
}

TUserConfig::~TUserConfig() {
  if (hadConfigHome_)
    setenv("XDG_CONFIG_HOME", savedConfigHome_.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

void TUserConfig::SetLoader(const std::string& commandLine) const {
  home_.Write("stowmaster/stowmaster.conf", "[Firmware]\nLoader=" + commandLine + "\n");
}

std::string TUserConfig::Script(const std::string& name, const std::string& body) const {
  const auto path = home_.Write("bin/" + name, "#!/bin/sh\n" + body);
  // A file written through a stream is not executable until its mode is changed.
  chmod(path.c_str(), 0755);
  return path.string();
}
