/*
 * Runs tools with their input closed, so one that reads it meets the end instead of waiting.
 */
#include "PackagingTools.h"

#include <fstream>
#include <iterator>

#include "ChildProcess.h"

TCommandResult RunCommand(const std::vector<std::string>& argv, double seconds) {
  TChildProcess child(argv);
  child.CloseInput();
  const int status = child.Wait(seconds);
  return {status, child.Output()};
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}
