/*
 * Runs a command to its end and returns its status and output, reads whole files, and searches
 * text for a string or a folder path.
 */
#include "PackagingTools.h"

#include <cctype>
#include <fstream>
#include <iterator>

#include "ChildProcess.h"

TCommandResult RunCommand(const std::vector<std::string>& argv, double seconds) {
  TChildProcess child(argv);
  child.CloseInput();
  const int status = child.Wait(seconds);
  return {status, child.Output()};
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool ContainsFolder(const std::string& text, const std::string& folder) {
  auto inName = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
  };
  // Each search resumes one character on, so an embedded hit cannot hide a later one: in
  // "./src/main /src/main" the first follows "." and is skipped, the second follows a blank and
  // counts.
  for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 1))
    if (at == 0 || !inName(text[at - 1])) return true;
  return false;
}
