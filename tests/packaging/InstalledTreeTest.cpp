// The program as a user gets it: the Debian package built with cpack from this build and
// unpacked into a scratch root, and the plain install moved to a folder of its own. Both trees
// are checked file by file and their program is run, finding its USB library inside the tree.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ArchiveChecks.h"
#include "ChildProcess.h"
#include "PackagingTools.h"
#include "ScratchFolder.h"
#include "usb/UsbLibrary.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPackLimit = 600;  // cpack checks the whole build before it packs
constexpr double kRunLimit = 120;

const fs::path kBuild = STOWMASTER_BINARY_DIR;

// A file the tree must hold, below the tree's prefix, with texts its content must have.
struct TExpectedFile {
  const char* Path;
  std::vector<std::string> Texts;
};

const std::vector<TExpectedFile> kInstalledFiles = {
    {"bin/stowmaster",
     {"\x7f"
      "ELF"}},
    {"lib/stowmaster/XP.DLL",
     {"\x7f"
      "ELF"}},
    {"lib/udev/rules.d/60-stowmaster-toppy.rules",
     {"\n# ", "ATTR{idVendor}==\"11db\"", "ATTR{idProduct}==\"1000\"", "GROUP=\"plugdev\""}},
    {"share/applications/stowmaster.desktop",
     {"[Desktop Entry]", "\nExec=stowmaster --package=%f\n", "\nIcon=stowmaster\n",
      "\nType=Application\n"}},
    {"share/icons/hicolor/scalable/apps/stowmaster.svg", {"<svg"}},
    {"share/man/man1/stowmaster.1.gz", {"\x1f\x8b"}},
    {"share/doc/stowmaster/user-guide.md", {"# Stowmaster user guide"}},
    {"share/doc/stowmaster/script-reference.md", {"```cfg"}},
    {"share/doc/stowmaster/images/connection.png", {"PNG"}},
    {"share/doc/stowmaster/examples/demo/Stowmaster.cfg", {"UseDemoMode"}},
};

void ExpectInstalledFiles(const fs::path& prefix) {
  for (const auto& expected : kInstalledFiles) {
    SCOPED_TRACE(expected.Path);
    const fs::path path = prefix / expected.Path;
    ASSERT_TRUE(fs::is_regular_file(path));
    const std::string content = ReadFile(path);
    for (const auto& text : expected.Texts) EXPECT_TRUE(Contains(content, text)) << text;
  }
  EXPECT_NE(fs::status(prefix / "bin/stowmaster").permissions() & fs::perms::others_exec,
            fs::perms::none);
  // One file under two names: Vista.DLL a link to XP.DLL beside it, which stays right wherever
  // the tree is unpacked or moved.
  EXPECT_TRUE(fs::is_symlink(prefix / "lib/stowmaster/Vista.DLL"));
  EXPECT_EQ(fs::read_symlink(prefix / "lib/stowmaster/Vista.DLL"), "XP.DLL");
  // Both names are the real USB library, with every entry the program looks up.
  for (const char* name : {"XP.DLL", "Vista.DLL"}) {
    auto library = TUsbLibrary::Load(name, {(prefix / "lib/stowmaster").string()});
    EXPECT_TRUE(library->Loaded()) << name;
    EXPECT_TRUE(library->MissingEntries().empty()) << name;
  }
  const TCommandResult manual = RunCommand(
      {"/bin/gzip", "-dc", (prefix / "share/man/man1/stowmaster.1.gz").string()}, kToolLimit);
  EXPECT_EQ(manual.Status, 0);
  EXPECT_EQ(manual.Output.rfind(".TH STOWMASTER 1 ", 0), 0u) << manual.Output.substr(0, 80);
  // No folder of the build machine is compiled in, and the library folder the program falls
  // back on is the packaging prefix's, never CMake's default prefix.
  for (const char* file : {"bin/stowmaster", "lib/stowmaster/XP.DLL"}) {
    const std::string content = ReadFile(prefix / file);
#ifndef STOWMASTER_SANITIZE_BUILD
    // The sanitizers keep each source file's full name for their reports; the build that is
    // shipped has none.
    EXPECT_FALSE(ContainsFolder(content, STOWMASTER_SOURCE_DIR)) << file;
#endif
    EXPECT_FALSE(Contains(content, "/usr/local")) << file;
  }
  EXPECT_TRUE(Contains(ReadFile(prefix / "bin/stowmaster"), "/usr/lib/stowmaster"));
  // Nothing goes to the multiarch library folder, where the program would not look.
  for (const auto& entry : fs::recursive_directory_iterator(prefix))
    EXPECT_FALSE(Contains(entry.path().string(), "-linux-gnu")) << entry.path();
}

// Runs the tree's program on a package folder in the terminal, answering every prompt with
// Enter and every question with Yes, up to the closing prompt; then Enter closes it.
struct TProgramRun {
  bool Ended = false;
  int Status = -1;
  std::string Output;
};

TProgramRun RunProgram(const fs::path& program, const fs::path& package) {
  TChildProcess child({program.string(), "--console", "--package", package.string()});
  TProgramRun run;
  std::size_t done = 0;
  while (!run.Ended) {
    const std::size_t end = child.Output().find('\n', done);
    if (end == std::string::npos) {
      if (!child.WaitFor("\n", kRunLimit, done)) break;
      continue;
    }
    const std::string line = child.Output().substr(done, end - done);
    done = end + 1;
    if (line.rfind("Press Enter to close", 0) == 0) {
      run.Ended = true;
    } else if (Contains(line, "[y/n]")) {
      child.Write("y\n");
    } else if (line.rfind("Choose 1-", 0) == 0 || line.rfind("Connect by", 0) == 0 ||
               line.rfind("Enter 1-", 0) == 0 || Contains(line, ": press Enter") ||
               line.rfind("IP Address [", 0) == 0 || line.rfind("Hostame [", 0) == 0 ||
               line.rfind("Toppy FTP", 0) == 0) {
      child.Write("\n");
    }
  }
  if (run.Ended) child.Write("\n");
  run.Status = child.Wait(30);
  run.Output = child.Output();
  return run;
}

class InstalledTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kBuild / "bin/stowmaster") && fs::exists(STOWMASTER_RECEIVER_SIM))
        << "needs the built program and the receiver simulator";
    // The runs keep their settings key out of the real home folder.
    setenv("HOME", (scratch.Path() / "home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }

  // The example package, with a short script instead of its own: the real program keeps its
  // real display times, and the example's run takes most of a minute.
  fs::path QuickDemoPackage() {
    const fs::path package = scratch.Path() / "demo";
    fs::copy(fs::path(STOWMASTER_SOURCE_DIR) / "examples/demo", package,
             fs::copy_options::recursive);
    std::ofstream(package / "Stowmaster.cfg", std::ios::binary)
        << "UseDemoMode\r\nTitle: Quick\r\nMsgTime: 0.05\r\nSuccessMsg: Quick demo done\r\n"
           "UserConditional: Go on?\r\n  CopyFile: Channel Guide.tap to \\ProgramFiles\\\r\n"
           "EndCondition:\r\n";
    return package;
  }

  // Runs the quick demonstration with the tree's program.
  void ExpectDemoRuns(const fs::path& program) {
    const TProgramRun run = RunProgram(program, QuickDemoPackage());
    ASSERT_TRUE(run.Ended) << run.Output;
    EXPECT_TRUE(Contains(run.Output, "Go on?: Yes")) << run.Output;
    EXPECT_TRUE(Contains(run.Output, "Successfully copied \"Channel Guide.tap\"")) << run.Output;
    EXPECT_TRUE(Contains(run.Output, "Quick demo done")) << run.Output;
    EXPECT_EQ(run.Status, 1) << run.Output;
  }

  // Puts the receiver simulator in the tree as its XP.DLL and copies a file over USB onto the
  // simulated disk. Neither the package folder nor the program's own folder holds a library, so
  // the copy arrives only if the program found the one in the tree.
  void ExpectUsbCopyWithTreeLibrary(const fs::path& prefix) {
    // A new file, not the old one overwritten: this process has the old one loaded.
    fs::remove(prefix / "lib/stowmaster/XP.DLL");
    fs::copy_file(STOWMASTER_RECEIVER_SIM, prefix / "lib/stowmaster/XP.DLL");
    const fs::path disk = scratch.Path() / "disk";
    fs::create_directories(disk / "ProgramFiles");
    setenv("STOWMASTER_SIM_DISK", disk.c_str(), 1);
    ScratchFolder package;
    package.Write("Stowmaster.ini",
                  "[Comms Settings]\r\nMode=0\r\n[Application Settings]\r\nNoConfigScreens=1\r\n");
    package.Write("Stowmaster.cfg",
                  "Title: Over USB\r\nMsgTime: 0\r\nSuccessMsg: Guide copied over USB\r\n"
                  "CopyFile: Guide.tap to \\ProgramFiles\\\r\n");
    const std::string tap(70000, 't');
    package.Write("Source/Guide.tap", tap);

    const TProgramRun run = RunProgram(prefix / "bin/stowmaster", package.Path());
    unsetenv("STOWMASTER_SIM_DISK");
    ASSERT_TRUE(run.Ended) << run.Output;
    EXPECT_TRUE(Contains(run.Output, "Guide copied over USB")) << run.Output;
    EXPECT_EQ(ReadFile(disk / "ProgramFiles/Guide.tap"), tap);
    EXPECT_EQ(run.Status, 1) << run.Output;
  }

  ScratchFolder scratch;
};

std::string DebField(const fs::path& deb, const std::string& field) {
  const TCommandResult result =
      RunCommand({"/usr/bin/dpkg-deb", "-f", deb.string(), field}, kToolLimit);
  EXPECT_EQ(result.Status, 0) << result.Output;
  std::string value = result.Output;
  while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
  return value;
}

// The package names in a Depends field, without versions and alternatives' bars.
std::vector<std::string> PackageNames(const std::string& depends) {
  std::vector<std::string> names;
  std::stringstream items(depends);
  std::string item;
  while (std::getline(items, item, ',')) {
    std::stringstream words(item);
    std::string word;
    bool expectName = true;
    while (words >> word) {
      if (expectName && word.front() != '(') names.push_back(word);
      expectName = word == "|";
    }
  }
  return names;
}

}  // namespace

TEST_F(InstalledTreeTest, TheDebianPackageHoldsEverythingPassesTheArchiveChecksAndRunsUnpacked) {
  const fs::path out = scratch.Path() / "out";
  const TCommandResult pack = RunCommand(
      {STOWMASTER_CPACK, "--config", (kBuild / "CPackConfig.cmake").string(), "-B", out.string()},
      kPackLimit);
  ASSERT_EQ(pack.Status, 0) << pack.Output;
  std::vector<fs::path> debs;
  for (const auto& entry : fs::directory_iterator(out))
    if (entry.path().extension() == ".deb") debs.push_back(entry.path());
  ASSERT_EQ(debs.size(), 1u) << pack.Output;
  const fs::path deb = debs.front();

  EXPECT_EQ(DebField(deb, "Package"), "stowmaster");
  EXPECT_EQ(DebField(deb, "Version"), STOWMASTER_VERSION);
  EXPECT_EQ(DebField(deb, "Recommends"), "qt6-wayland, xdg-utils");
  EXPECT_FALSE(Contains(DebField(deb, "Maintainer"), "@localhost"));
  const std::string depends = DebField(deb, "Depends");
  const std::vector<std::string> names = PackageNames(depends);
  for (const char* needed : {"libc6", "libstdc++6", "libqt6widgets6", "libqt6gui6", "libqt6core6",
                             "libusb-1.0-0", "libsodium23", "libjpeg62-turbo", "libpoconet80",
                             "libpocofoundation80", "fonts-dejavu-core", "fonts-liberation2"})
    EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end())
        << needed << " in " << depends;
  // Every declared package is a real one: this machine, which built the program, has each.
  for (const auto& name : names) {
    const TCommandResult known = RunCommand({"/usr/bin/dpkg-query", "-W", name}, kToolLimit);
    EXPECT_EQ(known.Status, 0) << name << ": " << known.Output;
  }

  const fs::path root = scratch.Path() / "root";
  const TCommandResult unpack =
      RunCommand({"/usr/bin/dpkg-deb", "-x", deb.string(), root.string()}, kToolLimit);
  ASSERT_EQ(unpack.Status, 0) << unpack.Output;
  for (const auto& entry : fs::directory_iterator(root))
    EXPECT_EQ(entry.path().filename(), "usr") << "everything lives below /usr";
  ExpectInstalledFiles(root / "usr");
  ExpectLintianPasses(deb, root);
#ifndef STOWMASTER_SANITIZE_BUILD
  // The sanitizers' build keeps its own flags; the hardened one is the build that is shipped.
  ExpectHardenedElfFiles(root);
#endif
  ExpectCopyrightAndChangelog(root);
  ExpectDesktopDataValid(root);
  ExpectDemoRuns(root / "usr/bin/stowmaster");
  ExpectUsbCopyWithTreeLibrary(root / "usr");
}

TEST_F(InstalledTreeTest, APlainInstallWorksFromAFolderOfItsOwn) {
  const fs::path prefix = scratch.Path() / "opt/stowmaster";
  const TCommandResult install = RunCommand(
      {STOWMASTER_CMAKE, "--install", kBuild.string(), "--prefix", prefix.string()}, kToolLimit);
  ASSERT_EQ(install.Status, 0) << install.Output;
  ExpectInstalledFiles(prefix);
  // Moved after installing, as an unpacked tree is: the program still finds its library.
  const fs::path moved = scratch.Path() / "elsewhere";
  fs::rename(prefix, moved);
  ExpectUsbCopyWithTreeLibrary(moved);
}
