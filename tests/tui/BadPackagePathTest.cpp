// A --package path that cannot be a package: one line that names it and says what to do,
// status 2, and nothing written into the package, the user's folders or anywhere else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "ProgramRun.h"

namespace fs = std::filesystem;

namespace {
// Every path below a folder, with each file's size and time, to see that nothing changed.
std::set<std::string> Snapshot(const fs::path& folder) {
  std::set<std::string> seen;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::error_code ec;
    const auto size = entry.is_regular_file() ? entry.file_size(ec) : 0;
    const auto time = fs::last_write_time(entry.path(), ec).time_since_epoch().count();
    seen.insert(entry.path().string() + " " + std::to_string(size) + " " + std::to_string(time));
  }
  return seen;
}
}  // namespace

class BadPackagePathTest : public TProgramRunTest {
 protected:
  void SetUp() override {
    TProgramRunTest::SetUp();
    if (IsSkipped()) return;
    package.Write("Stowmaster.cfg", "UseDemoMode\r\nShowMessage: Hello [1]\r\n");
    package.Write("Locked/Stowmaster.cfg", "UseDemoMode\r\n");
    fs::permissions(package.Path() / "Locked", fs::perms::owner_all);
    // An unprivileged user reaches the scratch folders but not into "Locked".
    fs::permissions(package.Path(),
                    fs::perms::owner_all | fs::perms::others_exec | fs::perms::others_read);
    for (const char* name : {"home", "state", "config"}) fs::create_directories(home.Path() / name);
    environment.Set("HOME", (home.Path() / "home").string());
    environment.Set("XDG_STATE_HOME", (home.Path() / "state").string());
    environment.Set("XDG_CONFIG_HOME", (home.Path() / "config").string());
  }

  // The program as a user who is not root, so that a folder without rights stays shut.
  std::vector<std::string> Unprivileged(std::vector<std::string> argv) const {
    if (geteuid() == 0)
      argv.insert(argv.begin(),
                  {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    return argv;
  }
};

TEST_F(BadPackagePathTest, APathThatIsNoReadableFolderIsNamedInOneLineWithStatusTwo) {
  const std::string missing = (package.Path() / "Nowhere").string();
  const std::string file = (package.Path() / "Stowmaster.cfg").string();
  const std::string locked = (package.Path() / "Locked").string();
  const struct {
    std::string Path;
    std::string Line;
  } cases[] = {
      {missing, "the package folder " + missing +
                    " does not exist - give the folder that holds Stowmaster.cfg"},
      {file, "the package folder " + file +
                 " is a file, not a folder - give the folder that holds Stowmaster.cfg"},
      {locked, "the package folder " + locked +
                   " cannot be read (Permission denied) - ask its owner for read access, or "
                   "copy the package into a folder of your own"},
  };
  const auto packageBefore = Snapshot(package.Path());
  const auto homeBefore = Snapshot(home.Path());
  for (const auto& c : cases) {
    for (const char* mode : {"--console", "--check"}) {
      SCOPED_TRACE(c.Path + " " + mode);
      TChildProcess child(Unprivileged({program.string(), mode, "--package", c.Path}));
      EXPECT_EQ(child.Wait(30), 2) << child.Output();
      EXPECT_EQ(child.Output(), "stowmaster: " + c.Line + "\n");
    }
  }
  EXPECT_EQ(Snapshot(package.Path()), packageBefore);
  EXPECT_EQ(Snapshot(home.Path()), homeBefore);
}
