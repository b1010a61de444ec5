/*
 * Gives a test a private temporary folder and, when records are kept, saves the record files in it
 * before it is deleted. The record folder is worked out once per process from the environment and
 * the command line; an empty path turns all keeping off. ScratchFolder's destructor calls Keep, so
 * files in a scratch folder need no call from the test.
 */
#include "ScratchFolder.h"

#include "RunRecords.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// ctest runs one test per process and names it with --gtest_filter; the test name is read from
// the command line since a static initialiser runs before main sees it.
std::string FilterOfThisProcess() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string flag = "--gtest_filter=";
  // Arguments in this file end in a NUL byte, so getline splits there.
  for (std::string argument; std::getline(in, argument, '\0');)
    if (argument.starts_with(flag)) return argument.substr(flag.size());
  return "";
}

// Makes one folder level of a test name: "Sizes/CopyTest.Runs/0" becomes "Sizes_CopyTest.Runs_0".
std::string FolderName(std::string test) {
  for (char& c : test)
    if (c == '/' || c == '*' || c == ':' || c == '?') c = '_';
  return test;
}

fs::path MakeTestFolder() {
  const char* root = std::getenv("STOWMASTER_RUN_RECORDS");
  const std::string test = FilterOfThisProcess();
  if (root == nullptr || *root == '\0' || test.empty()) return {};
  const fs::path folder = fs::path(root) / FolderName(test);
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  // A trace the test names itself still wins: it checks that file.
  setenv("STOWMASTER_USB_TRACE", (folder / "usb-trace.txt").c_str(), 0);
  return folder;
}

const fs::path& Folder() {
  // Made on first use, so a static initialiser in another file can call this whatever the order of
  // initialisation.
  static const fs::path folder = MakeTestFolder();
  return folder;
}

bool IsRecord(const fs::path& file) {
  const std::string name = file.filename().string();
  return name.ends_with("_log.txt") || name.find("journal") != std::string::npos ||
         name.find("trace") != std::string::npos;
}

}  // namespace

namespace RunRecords {

fs::path TestFolder() {
  return Folder();
}

void Keep(const fs::path& folder) {
  if (Folder().empty()) return;
  // Numbers the scratch folders of one process, so that files of the same name in two of them do
  // not overwrite each other.
  static int kept = 0;
  const fs::path into = Folder() / ("scratch-" + std::to_string(++kept));
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // Links are ruled out first, since is_regular_file follows them.
    if (it->is_symlink() || !it->is_regular_file() || !IsRecord(it->path())) continue;
    // Keeps the subfolders: "a/run_log.txt" of the first folder lands in
    // "scratch-1/a/run_log.txt".
    const fs::path target = into / fs::relative(it->path(), folder);
    std::error_code ignored;
    fs::create_directories(target.parent_path(), ignored);
    fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ignored);
  }
}

void KeepLines(const std::string& name, const std::vector<std::string>& lines) {
  if (Folder().empty() || lines.empty()) return;
  static int kept = 0;
  std::ofstream out(Folder() / (std::to_string(++kept) + "-" + name), std::ios::binary);
  for (const std::string& line : lines) out << line << '\n';
}

}  // namespace RunRecords

ScratchFolder::ScratchFolder() {
  // mkdtemp writes the final name over the X's, so it needs a string of our own to change.
  std::string pattern =
      (std::filesystem::temp_directory_path() / "stowmaster-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // Has to precede the removal below.
  RunRecords::Keep(path_);
  std::error_code ignored;
  // A test may have taken rights off the folder, without which its entries could not be removed.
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

// A file that cannot be opened reads as "", just like an empty one; Exists tells them apart.
std::string ScratchFolder::Read(const std::string& relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool ScratchFolder::Exists(const std::string& relative) const {
  return std::filesystem::exists(path_ / relative);
}
