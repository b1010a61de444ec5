// The source package built the Debian way, and builds that give the same bytes anywhere. The
// tree's tracked files are copied as git archive gives them, into two folders, the second copy
// with the times of its unpacking; in each, dpkg-buildpackage builds the source and the binary
// package, and CMake with CPack builds the quick local package. The first copies are checked
// as the archive checks them, and each package of the second copy is compared with the first
// byte for byte. All builds run once, for every test of this file.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "ArchiveChecks.h"
#include "PackagingTools.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr double kBuildLimit = 1500;
const fs::path kSource = STOWMASTER_SOURCE_DIR;

std::string Jobs() {
  const char* jobs = getenv("STOWMASTER_JOBS");
  return jobs != nullptr && *jobs != '\0' ? jobs : "3";
}

// The command in the folder, with the variables given and without those of the calling build or
// shell that would change what a build makes.
std::vector<std::string> InFolder(const fs::path& folder, const std::vector<std::string>& variables,
                                  const std::vector<std::string>& argv) {
  std::vector<std::string> command{"/usr/bin/env", "-C", folder.string()};
  for (const char* name :
       {"MAKEFLAGS", "MFLAGS", "DEB_BUILD_OPTIONS", "SOURCE_DATE_EPOCH", "CFLAGS", "CXXFLAGS",
        "CPPFLAGS", "LDFLAGS", "CMAKE_BUILD_PARALLEL_LEVEL"})
    command.insert(command.end(), {"-u", name});
  command.insert(command.end(), variables.begin(), variables.end());
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

// The last lines of a long build log, where its failure is told.
std::string Tail(const std::string& text, std::size_t characters = 6000) {
  return text.size() <= characters ? text : "..." + text.substr(text.size() - characters);
}

// The one file in the folder whose name begins and ends as given.
fs::path FindOne(const fs::path& folder, const std::string& begin, const std::string& end) {
  std::vector<fs::path> found;
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(begin, 0) == 0 && name.size() >= end.size() &&
          name.compare(name.size() - end.size(), end.size(), end) == 0)
        found.push_back(entry.path());
    }
  return found.size() == 1 ? found.front() : fs::path();
}

// One build of a package from one copy of the tree.
struct TBuild {
  fs::path Tree;      // the copy of the source tree
  fs::path Packages;  // the folder the packages are made in
  std::string Log;    // what failed, or empty
  fs::path Deb() const { return FindOne(Packages, "stowmaster_", ".deb"); }
};

// git on the source tree, whoever owns it, with a name for the commit that stash create makes.
std::vector<std::string> Git(const std::vector<std::string>& arguments) {
  std::vector<std::string> command{"/usr/bin/git", "-C", kSource.string()};
  for (const std::string& setting :
       {"safe.directory=" + kSource.string(), std::string("user.name=Stowmaster tests"),
        std::string("user.email=tests@stowmaster.invalid")})
    command.insert(command.end(), {"-c", setting});
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// The tree's tracked files as they are now, as one tar file: `git stash create` makes a commit of
// the changes not yet committed, without touching the tree or its stash; with none, the archive
// is of HEAD. Every build unpacks the same archive, so that an edit while they run changes none.
std::string ArchiveTree(const fs::path& tar) {
  const TCommandResult stash = RunCommand(Git({"stash", "create"}));
  if (stash.Status != 0) return "git stash create: " + stash.Output;
  std::string revision = stash.Output.substr(0, stash.Output.find('\n'));
  if (revision.empty()) revision = "HEAD";
  const TCommandResult archive =
      RunCommand(Git({"archive", "--format=tar", "-o", tar.string(), revision}));
  return archive.Status == 0 ? "" : "git archive: " + archive.Output;
}

// Unpacks the archive into the tree, with the archive's times or with the time of unpacking.
std::string CopyTree(const fs::path& tar, const fs::path& tree, bool unpackTimes) {
  fs::create_directories(tree);
  std::vector<std::string> untar{"/bin/tar", "-x", "-f", tar.string(), "-C", tree.string()};
  if (unpackTimes) untar.push_back("-m");
  const TCommandResult unpacked = RunCommand(untar);
  return unpacked.Status == 0 ? "" : "tar: " + unpacked.Output;
}

// The source and the binary package with dpkg-buildpackage, unsigned, without running the tests
// (the suite that runs this has run them).
TBuild BuildWithDpkg(const fs::path& folder, const fs::path& tar, bool unpackTimes) {
  TBuild build{folder / "stowmaster-" STOWMASTER_VERSION, folder, ""};
  build.Log = CopyTree(tar, build.Tree, unpackTimes);
  if (!build.Log.empty()) return build;
  const TCommandResult result =
      RunCommand(InFolder(build.Tree, {"DEB_BUILD_OPTIONS=nocheck parallel=" + Jobs()},
                          {"/usr/bin/dpkg-buildpackage", "-us", "-uc"}),
                 kBuildLimit);
  if (result.Status != 0) build.Log = "dpkg-buildpackage: " + Tail(result.Output);
  return build;
}

// The CPack package from a build folder of its own (inside the tree or beside it), with the
// times that SOURCE_DATE_EPOCH gives.
TBuild BuildWithCPack(const fs::path& folder, const fs::path& tar, bool unpackTimes,
                      const fs::path& buildFolder, const std::string& epoch) {
  TBuild build{folder / "stowmaster", buildFolder / "packages", ""};
  build.Log = CopyTree(tar, build.Tree, unpackTimes);
  if (!build.Log.empty()) return build;
  const std::vector<std::string> variables{"SOURCE_DATE_EPOCH=" + epoch};
  const std::vector<std::vector<std::string>> steps{
      {STOWMASTER_CMAKE, "-S", build.Tree.string(), "-B", buildFolder.string(),
       "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DSTOWMASTER_TESTS=OFF", "-DSTOWMASTER_BENCH=OFF"},
      {STOWMASTER_CMAKE, "--build", buildFolder.string(), "-j" + Jobs()},
      {STOWMASTER_CPACK, "--config", (buildFolder / "CPackConfig.cmake").string(), "-B",
       build.Packages.string()},
  };
  for (const auto& step : steps) {
    const TCommandResult result = RunCommand(InFolder(folder, variables, step), kBuildLimit);
    if (result.Status != 0) {
      build.Log = step.front() + ": " + Tail(result.Output);
      break;
    }
  }
  return build;
}

// The files of an unpacked package (data and control) by path below the root: their kind and
// content, or a link's target.
std::map<std::string, std::string> FilesBelow(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = fs::relative(entry.path(), root).string();
    if (entry.is_symlink())
      files[path] = "link to " + fs::read_symlink(entry.path()).string();
    else if (entry.is_directory())
      files[path] = "folder";
    else
      files[path] = "file " + ReadFile(entry.path());
  }
  return files;
}

// The two packages are the same bytes; when they are not, the failure names the files that
// differ, or says that only the archive around them does.
void ExpectSameBytes(const fs::path& first, const fs::path& second, const fs::path& scratch) {
  ASSERT_FALSE(first.empty() || second.empty()) << "a package is missing";
  if (ReadFile(first) == ReadFile(second)) return;
  const fs::path unpacked[2] = {scratch / "first", scratch / "second"};
  for (int i = 0; i < 2; ++i) {
    fs::create_directories(unpacked[i].parent_path());
    const TCommandResult result = RunCommand(
        {"/usr/bin/dpkg-deb", "-R", (i == 0 ? first : second).string(), unpacked[i].string()});
    ASSERT_EQ(result.Status, 0) << result.Output;
  }
  const auto files = FilesBelow(unpacked[0]), others = FilesBelow(unpacked[1]);
  std::set<std::string> paths;
  for (const auto& [path, content] : files) paths.insert(path);
  for (const auto& [path, content] : others) paths.insert(path);
  std::string differing;
  for (const std::string& path : paths)
    if (!files.count(path) || !others.count(path) || files.at(path) != others.at(path))
      differing += "\n  " + path;
  ADD_FAILURE() << first.filename().string() << " differs between the two builds: "
                << (differing.empty() ? "every file is the same; the archive's own times, order "
                                        "or owners differ"
                                      : "these files differ:" + differing);
}

// The package's program and USB library hold no folder of the machine that built them and no
// /usr/local; the program falls back on /usr's library folder.
void ExpectNoBuildPaths(const fs::path& deb, const fs::path& root, const fs::path& buildRoot) {
  ASSERT_FALSE(deb.empty()) << "no package";
  const TCommandResult unpack =
      RunCommand({"/usr/bin/dpkg-deb", "-x", deb.string(), root.string()});
  ASSERT_EQ(unpack.Status, 0) << unpack.Output;
  for (const char* file : {"usr/bin/stowmaster", "usr/lib/stowmaster/XP.DLL"}) {
    SCOPED_TRACE(deb.string() + ": " + file);
    const std::string content = ReadFile(root / file);
    ASSERT_FALSE(content.empty());
    EXPECT_FALSE(ContainsFolder(content, buildRoot.string())) << "a build folder";
    EXPECT_FALSE(ContainsFolder(content, kSource.string())) << "the source folder";
    EXPECT_FALSE(Contains(content, "/usr/local"));
  }
  EXPECT_TRUE(Contains(ReadFile(root / "usr/bin/stowmaster"), "/usr/lib/stowmaster"));
}

// The paragraphs of a deb822 file, as field name to value (continuation lines joined by
// newlines); comment lines are left out.
std::vector<std::map<std::string, std::string>> Deb822(const std::string& text) {
  std::vector<std::map<std::string, std::string>> paragraphs(1);
  std::string field;
  std::stringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind('#', 0) == 0) continue;
    if (line.find_first_not_of(" \t") == std::string::npos) {
      if (!paragraphs.back().empty()) paragraphs.emplace_back();
    } else if (line[0] == ' ' || line[0] == '\t') {
      paragraphs.back()[field] += "\n" + line.substr(1);
    } else if (const auto colon = line.find(':'); colon != std::string::npos) {
      field = line.substr(0, colon);
      const auto value = line.find_first_not_of(" \t", colon + 1);
      paragraphs.back()[field] = value == std::string::npos ? "" : line.substr(value);
    }
  }
  if (paragraphs.back().empty()) paragraphs.pop_back();
  return paragraphs;
}

class SourcePackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch = new ScratchFolder;
    const fs::path tar = scratch->Path() / "tree.tar";
    const std::string archived = fs::exists(kSource / ".git")
                                     ? ArchiveTree(tar)
                                     : std::string("needs a git checkout of the sources");
    if (!archived.empty()) {
      for (TBuild* build : {&firstDpkg, &secondDpkg, &firstCPack, &secondCPack})
        build->Log = archived;
      return;
    }
    const fs::path first = scratch->Path() / "one", second = scratch->Path() / "the-second-folder";
    firstDpkg = BuildWithDpkg(first / "dpkg", tar, false);
    secondDpkg = BuildWithDpkg(second / "dpkg", tar, true);
    const TCommandResult epoch =
        RunCommand({"/usr/bin/dpkg-parsechangelog", "-l",
                    (firstDpkg.Tree / "debian/changelog").string(), "-S", "Timestamp"});
    const std::string seconds = epoch.Output.substr(0, epoch.Output.find('\n'));
    // One build folder inside its tree, the other beside it.
    firstCPack =
        BuildWithCPack(first / "cpack", tar, false, first / "cpack/stowmaster/build", seconds);
    secondCPack = BuildWithCPack(second / "cpack", tar, true, second / "cpack/out", seconds);
  }
  static void TearDownTestSuite() {
    delete scratch;
    scratch = nullptr;
  }

  void SetUp() override {
    for (const TBuild* build : {&firstDpkg, &secondDpkg, &firstCPack, &secondCPack})
      ASSERT_EQ(build->Log, "") << build->Tree;
  }

  static inline ScratchFolder* scratch = nullptr;
  static inline TBuild firstDpkg, secondDpkg, firstCPack, secondCPack;
  ScratchFolder own;
};

TEST_F(SourcePackageTest, DpkgBuildpackageMakesPackagesThatLintianFindsNoFaultIn) {
  const fs::path changes = FindOne(firstDpkg.Packages, "stowmaster_", ".changes");
  const fs::path dsc = FindOne(firstDpkg.Packages, "stowmaster_", ".dsc");
  ASSERT_FALSE(changes.empty() || dsc.empty());
  ExpectLintianClean(changes);
  ExpectLintianClean(dsc);
}

// The package that dh makes passes the archive's checks as the CPack package does, from the
// same files: the same paths, kinds, modes and link targets in both.
TEST_F(SourcePackageTest, TheDhPackageHoldsTheFilesOfTheCPackPackageAndPassesTheArchiveChecks) {
  const fs::path root = own.Path() / "root";
  const TCommandResult unpack =
      RunCommand({"/usr/bin/dpkg-deb", "-x", firstDpkg.Deb().string(), root.string()});
  ASSERT_EQ(unpack.Status, 0) << unpack.Output;
  ExpectLintianPasses(firstDpkg.Deb(), root);
  ExpectHardenedElfFiles(root);
  ExpectCopyrightAndChangelog(root);
  ExpectDesktopDataValid(root);

  // Path, kind and mode of each member: the first, second and last words of dpkg-deb -c, less
  // owners, sizes and times.
  const auto listing = [](const fs::path& deb) {
    const TCommandResult contents = RunCommand({"/usr/bin/dpkg-deb", "-c", deb.string()});
    EXPECT_EQ(contents.Status, 0) << contents.Output;
    std::set<std::string> members;
    std::stringstream lines(contents.Output);
    for (std::string line; std::getline(lines, line);) {
      std::stringstream words(line);
      std::string mode, owners, size, day, time, rest;
      words >> mode >> owners >> size >> day >> time;
      std::getline(words, rest);
      if (rest != " ./") members.insert(rest + "  " + mode);
    }
    return members;
  };
  const std::set<std::string> dh = listing(firstDpkg.Deb()), cpack = listing(firstCPack.Deb());
  for (const std::string& member : dh) EXPECT_TRUE(cpack.count(member)) << "only dh:" << member;
  for (const std::string& member : cpack) EXPECT_TRUE(dh.count(member)) << "only CPack:" << member;
}

// The commands of debian/tests/control, run in the unpacked source package with the built
// package's program first on the path, as autopkgtest runs them: status 0, nothing on standard
// error.
TEST_F(SourcePackageTest, TheAutopkgtestsPassAgainstTheBuiltPackage) {
  const fs::path root = own.Path() / "root", source = own.Path() / "source";
  const fs::path dsc = FindOne(firstDpkg.Packages, "stowmaster_", ".dsc");
  for (const std::vector<std::string>& step :
       {std::vector<std::string>{"/usr/bin/dpkg-deb", "-x", firstDpkg.Deb().string(),
                                 root.string()},
        std::vector<std::string>{"/usr/bin/dpkg-source", "-x", dsc.string(), source.string()}}) {
    const TCommandResult result = RunCommand(step);
    ASSERT_EQ(result.Status, 0) << result.Output;
  }
  const auto tests = Deb822(ReadFile(source / "debian/tests/control"));
  ASSERT_FALSE(tests.empty());
  int run = 0;
  for (const auto& test : tests) {
    std::vector<std::string> commands;
    if (test.count("Test-Command")) commands.push_back(test.at("Test-Command"));
    std::stringstream names(test.count("Tests") ? test.at("Tests") : "");
    for (std::string name; names >> name;) commands.push_back("debian/tests/" + name);
    for (const std::string& command : commands) {
      SCOPED_TRACE(command);
      ++run;
      const fs::path tmp = own.Path() / ("test" + std::to_string(run));
      fs::create_directories(tmp);
      const fs::path errors = own.Path() / ("test" + std::to_string(run) + ".err");
      const TCommandResult result =
          RunCommand(InFolder(source,
                              {"PATH=" + (root / "usr/bin").string() + ":/usr/bin:/bin",
                               "AUTOPKGTEST_TMP=" + tmp.string(), "HOME=" + tmp.string()},
                              {"/bin/sh", "-c", "exec 2>\"$0\"\n" + command, errors.string()}),
                     kToolLimit);
      EXPECT_EQ(result.Status, 0) << result.Output << ReadFile(errors);
      EXPECT_EQ(ReadFile(errors), "");
    }
  }
  EXPECT_GE(run, 2) << "the check and the demonstration";
}

TEST_F(SourcePackageTest, TwoBuildsInTwoFoldersAtTwoTimesGiveTheSamePackageBytes) {
  ExpectSameBytes(firstDpkg.Deb(), secondDpkg.Deb(), own.Path() / "dpkg");
  ExpectSameBytes(firstCPack.Deb(), secondCPack.Deb(), own.Path() / "cpack");
  const TBuild* builds[] = {&firstDpkg, &secondDpkg, &firstCPack, &secondCPack};
  for (int i = 0; i < 4; ++i)
    ExpectNoBuildPaths(builds[i]->Deb(), own.Path() / ("root" + std::to_string(i)),
                       scratch->Path());
}

// The comparison of two builds' packages, on small packages that dpkg-deb makes: it passes on
// the same bytes, and names what differs otherwise.
TEST(PackageComparisonTest, NamesTheFilesThatDifferOrSaysThatOnlyTheArchiveDoes) {
  struct TCase {
    const char* Name;
    std::string SecondB;      // the second package's usr/share/doc/x/b.txt
    std::string SecondEpoch;  // the second package's SOURCE_DATE_EPOCH
    const char* Told;         // in the failure, or empty: no failure
    const char* NotTold;
  };
  const TCase cases[] = {
      {"the same bytes", "b", "1700000000", "", ""},
      {"one file differs", "changed", "1700000000", "these files differ:\n  usr/share/doc/x/b.txt",
       "a.txt"},
      {"only the times differ", "b", "1800000000", "every file is the same", "b.txt"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    ScratchFolder folder;
    fs::path debs[2];
    for (int i = 0; i < 2; ++i) {
      const fs::path tree = folder.Path() / ("tree" + std::to_string(i));
      folder.Write("tree" + std::to_string(i) + "/DEBIAN/control",
                   "Package: x\nVersion: 1\nArchitecture: all\nMaintainer: A <a@b.invalid>\n"
                   "Description: a test\n");
      folder.Write("tree" + std::to_string(i) + "/usr/share/doc/x/a.txt", "a");
      folder.Write("tree" + std::to_string(i) + "/usr/share/doc/x/b.txt",
                   i == 0 ? "b" : test.SecondB);
      debs[i] = folder.Path() / ("x" + std::to_string(i) + ".deb");
      const TCommandResult built = RunCommand(InFolder(
          folder.Path(),
          {"SOURCE_DATE_EPOCH=" + (i == 0 ? std::string("1700000000") : test.SecondEpoch)},
          {"/usr/bin/dpkg-deb", "--root-owner-group", "-b", tree.string(), debs[i].string()}));
      ASSERT_EQ(built.Status, 0) << built.Output;
    }
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      ExpectSameBytes(debs[0], debs[1], folder.Path() / "compared");
    }
    if (*test.Told == '\0') {
      EXPECT_EQ(failures.size(), 0);
      continue;
    }
    ASSERT_EQ(failures.size(), 1);
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_TRUE(Contains(message, test.Told)) << message;
    EXPECT_FALSE(Contains(message, test.NotTold)) << message;
  }
}

}  // namespace
