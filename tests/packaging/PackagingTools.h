#pragma once
// Running the Debian and ELF tools the packaging tests look at a tree with.
#include <filesystem>
#include <string>
#include <vector>

struct TCommandResult {
  int Status;
  std::string Output;  // standard output and standard error together
};

constexpr double kToolLimit = 120;

TCommandResult RunCommand(const std::vector<std::string>& argv, double seconds = kToolLimit);
std::string ReadFile(const std::filesystem::path& path);
bool Contains(const std::string& text, const std::string& part);
// Whether the text holds the absolute folder as a path of its own: an occurrence right after a
// name's character is part of another path (the build's mapped "./src/main/..." holds
// "/src/main" too, and a checkout may well live there).
bool ContainsFolder(const std::string& text, const std::string& folder);
