/*
 * Makes a uniquely named folder under the system's temporary folder, and reads and writes files
 * below it as raw bytes.
 */
#include "ScratchFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

ScratchFolder::ScratchFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "stowmaster-test-XXXXXX").string();
  // mkdtemp replaces the six X in place, so pattern holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // A test may have taken rights from the folder itself, and they are needed to empty it. The
  // error_code forms report failure without throwing from the destructor.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScratchFolder::Write(const std::string& relative,
                                           const std::string& content) const {
  const auto full = path_ / relative;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out << content;
  return full;
}

std::string ScratchFolder::Read(const std::string& relative) const {
  // A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(path_ / relative, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool ScratchFolder::Exists(const std::string& relative) const {
  return std::filesystem::exists(path_ / relative);
}
