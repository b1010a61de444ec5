// The files of debian/ against what they must agree with: the changelog against CHANGELOG.md,
// where configuring stops on a mismatch, and the build dependencies against what the set-up
// installs for the build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "PackagingTools.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = STOWMASTER_SOURCE_DIR;

// A CHANGELOG.md whose releases are the versions given, newest first.
std::string ChangelogMd(const std::vector<std::string>& versions) {
  std::string text = "# Changelog\n\nSome words on the format.\n\n";
  int day = 28;
  for (const std::string& version : versions)
    text += "## " + version + " (2026-11-" + std::to_string(day--) + ")\n\n- Changes of " +
            version + ",\n  on two lines.\n\n";
  return text;
}

// The text with each run of blanks and line ends as one blank: CMake folds long messages.
std::string Flat(const std::string& text) {
  return std::regex_replace(text, std::regex("[ \n]+"), " ");
}

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A project of version 1.3 with the real packaging files, configured without compilers: the
// packaging's configure step on its own.
class ChangelogConfigureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"packaging", "cmake", "debian"})
      fs::copy(kSource / folder, tree.Path() / folder, fs::copy_options::recursive);
    tree.Write("CMakeLists.txt",
               "cmake_minimum_required(VERSION 3.25)\n"
               "project(Stowmaster VERSION 1.3 LANGUAGES NONE)\n"
               "include(GNUInstallDirs)\n"
               "add_subdirectory(packaging)\n");
  }

  // debian/changelog as the packaging's own script makes it of a CHANGELOG.md with the versions.
  std::string MadeOf(const std::vector<std::string>& versions) {
    const fs::path input = scratch.Write("CHANGELOG.md", ChangelogMd(versions));
    const fs::path output = scratch.Path() / "changelog";
    const TCommandResult made =
        RunCommand({STOWMASTER_CMAKE, "-DINPUT=" + input.string(), "-DOUTPUT=" + output.string(),
                    "-P", (tree.Path() / "packaging/DebianChangelog.cmake").string()});
    EXPECT_EQ(made.Status, 0) << made.Output;
    return ReadFile(output);
  }

  TCommandResult Configure() {
    return RunCommand(
        {STOWMASTER_CMAKE, "-S", tree.Path().string(), "-B", (tree.Path() / "build").string()});
  }

  ScratchFolder tree;
  ScratchFolder scratch;
};

TEST_F(ChangelogConfigureTest, StopsOnAChangelogThatIsNotTheProjectsOrNotWhatChangelogMdMakes) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Releases;  // of CHANGELOG.md
    std::vector<std::string> Debian;    // of the CHANGELOG.md that debian/changelog is made of
    std::string Edit;                   // a text debian/changelog has in place of "Changes"
    const char* Message;                // of the stop, or empty: the configure goes through
  };
  const TCase cases[] = {
      {"all agree", {"1.3", "1.2"}, {"1.3", "1.2"}, "", ""},
      {"CHANGELOG.md of a newer release",
       {"1.4", "1.3"},
       {"1.4", "1.3"},
       "",
       "CHANGELOG.md does not begin with the release 1.3"},
      {"debian/changelog of an older release",
       {"1.3", "1.2"},
       {"1.2"},
       "",
       "debian/changelog begins with the release 1.2, CHANGELOG.md with 1.3"},
      {"debian/changelog edited by hand",
       {"1.3", "1.2"},
       {"1.3", "1.2"},
       "Fixes",
       "debian/changelog differs from what CHANGELOG.md makes of the release 1.3"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    fs::remove_all(tree.Path() / "build");
    std::string debian = MadeOf(test.Debian);
    if (!test.Edit.empty()) debian = std::regex_replace(debian, std::regex("Changes"), test.Edit);
    WriteText(tree.Path() / "debian/changelog", debian);
    WriteText(tree.Path() / "CHANGELOG.md", ChangelogMd(test.Releases));
    const TCommandResult configured = Configure();
    if (*test.Message == '\0') {
      EXPECT_EQ(configured.Status, 0) << configured.Output;
    } else {
      EXPECT_NE(configured.Status, 0) << configured.Output;
      EXPECT_TRUE(Contains(Flat(configured.Output), test.Message)) << configured.Output;
    }
  }
}

TEST(DebianFilesTest, TheCommittedChangelogIsWhatChangelogMdMakes) {
  const TCommandResult compared =
      RunCommand({STOWMASTER_CMAKE, "-DINPUT=" + (kSource / "CHANGELOG.md").string(),
                  "-DCOMPARE=" + (kSource / "debian/changelog").string(), "-P",
                  (kSource / "packaging/DebianChangelog.cmake").string()});
  EXPECT_EQ(compared.Status, 0) << compared.Output;
}

// The set-up installs every library the build compiles against; each must be a build dependency
// of the source package too, or a package build on a clean machine fails. The few development
// packages that the package build does not use are named here, each with its reason.
TEST(DebianFilesTest, EveryLibraryTheSetUpInstallsIsABuildDependency) {
  const std::set<std::string> notForThePackage = {
      "dpkg-dev",            // a tool, and build-essential's own dependency
      "libbenchmark-dev",    // the benchmarks, which the package build leaves out
      "libclang-rt-14-dev",  // clang's fuzzing runtime; the package is built with gcc
  };
  const std::string setup = ReadFile(kSource / "scripts/setup.sh");
  std::smatch list;
  ASSERT_TRUE(std::regex_search(setup, list, std::regex(R"(\npackages=\(([^)]*)\))")));
  std::set<std::string> libraries;
  std::stringstream words(list[1].str());
  for (std::string word; words >> word;)
    if (word.size() > 4 && word.compare(word.size() - 4, 4, "-dev") == 0 &&
        !notForThePackage.count(word))
      libraries.insert(word);
  ASSERT_FALSE(libraries.empty());

  const std::string control = ReadFile(kSource / "debian/control");
  std::smatch field;
  ASSERT_TRUE(
      std::regex_search(control, field, std::regex(R"(\nBuild-Depends:([^\n]*(\n[ \t][^\n]*)*))")));
  std::set<std::string> dependencies;
  std::stringstream items(field[1].str());
  for (std::string item; std::getline(items, item, ',');) {
    std::stringstream name(item);
    std::string first;
    if (name >> first) dependencies.insert(first);
  }
  for (const std::string& library : libraries)
    EXPECT_TRUE(dependencies.count(library)) << library << " is not in debian/control";
}

}  // namespace
