#pragma once
// The real program in the terminal on a package folder, driven through its standard input: the
// fixture the whole-program tests share.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ScratchFolder.h"

// Environment variables set for one test and put back as they were when it ends; a child
// started meanwhile inherits them.
class TEnvironmentChange {
 public:
  TEnvironmentChange() = default;
  TEnvironmentChange(const TEnvironmentChange&) = delete;
  TEnvironmentChange& operator=(const TEnvironmentChange&) = delete;
  ~TEnvironmentChange() {
    for (const auto& [name, value] : saved_)
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
  }
  void Set(const std::string& name, const std::string& value) {
    if (!saved_.count(name)) {
      const char* old = getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every byte value, so that a transfer that changes line ends or stops at a zero shows.
inline std::string BinaryContent(std::size_t size) {
  std::string content(size, '\0');
  for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
  return content;
}

// The log file's second line: the date and time of the run, as "12/22/26 @ 05:16:34".
inline bool IsDateLine(const std::string& line) {
  return std::regex_match(line, std::regex(R"(\d\d/\d\d/\d\d @ \d\d:\d\d:\d\d)"));
}

class TProgramRunTest : public ::testing::Test {
 protected:
  static constexpr double kRunLimit = 180;

  void SetUp() override {
    program = std::filesystem::path(STOWMASTER_BINARY_DIR) / "bin/stowmaster";
    ASSERT_TRUE(std::filesystem::exists(program)) << "needs the stowmaster executable";
  }

  std::unique_ptr<TChildProcess> Start() {
    return std::make_unique<TChildProcess>(std::vector<std::string>{
        program.string(), "--console", "--package", package.Path().string()});
  }

  void WriteScript(const std::string& text) {
    scriptText = text;
    package.Write("Stowmaster.cfg", text);
  }

  // Settings and keys of the run stay out of the real home folder.
  void KeepSettingsInScratch() {
    environment.Set("HOME", (home.Path() / "home").string());
    environment.Set("XDG_CONFIG_HOME", (home.Path() / "config").string());
  }

  bool LogWritten() const {
    for (const auto& entry : std::filesystem::directory_iterator(package.Path()))
      if (entry.path().filename().string().ends_with("_log.txt")) return true;
    return false;
  }

  // The log file's lines, without their line ends; empty when there is none.
  std::vector<std::string> LogLines(const std::string& title) const {
    std::ifstream in(package.Path() / (title + "_log.txt"), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  // The log file's lines from the one equal to `first` to the end.
  std::vector<std::string> LogFrom(const std::string& title, const std::string& first) const {
    const auto lines = LogLines(title);
    return {std::find(lines.begin(), lines.end(), first), lines.end()};
  }

  // Answers each prompt of the run as it is printed until the closing prompt shows (true),
  // or the stop prompt, when given, shows (true), or the time runs out (false). Goes on from
  // where the last call stopped.
  bool Drive(TChildProcess& child, const std::string& yesNo = "y", const std::string& stopAt = "") {
    for (;;) {
      const std::size_t end = child.Output().find('\n', driven);
      if (end == std::string::npos) {
        if (!child.WaitFor("\n", kRunLimit, driven)) return false;
        continue;
      }
      const std::string line = child.Output().substr(driven, end - driven);
      driven = end + 1;
      if (!stopAt.empty() && line.find(stopAt) != std::string::npos) return true;
      if (line.rfind("Press Enter to close", 0) == 0) return true;
      if (line.find("[y/n]") != std::string::npos) {
        sawQuestion = true;
        child.Write(yesNo + "\n");
      } else if (line.rfind("Choose 1-", 0) == 0 || line.rfind("Connect by", 0) == 0 ||
                 line.rfind("Enter 1-", 0) == 0 ||
                 line.find(": press Enter") != std::string::npos ||
                 line.rfind("IP Address [", 0) == 0 || line.rfind("Hostame [", 0) == 0 ||
                 line.rfind("Toppy FTP", 0) == 0) {
        child.Write("\n");
      }
    }
  }

  std::filesystem::path program;
  ScratchFolder package;
  ScratchFolder home;
  TEnvironmentChange environment;
  std::string scriptText;
  std::size_t driven = 0;
  bool sawQuestion = false;
};
