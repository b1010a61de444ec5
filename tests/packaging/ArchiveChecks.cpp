/*
 * Runs Debian's own tools over a built package and over the tree it unpacks to, and turns what
 * they print or return into test expectations. The checks hold no common state and read everything
 * from disk, so a caller may run them in another order once the tree is unpacked. A failed ASSERT
 * leaves only the check it stands in, and the caller goes on to the next. The small parsers at the
 * top split text into lines, paragraphs and fields for the checks below.
 */
#include "ArchiveChecks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "PackagingTools.h"

namespace fs = std::filesystem;

namespace {

constexpr double kLintianLimit = 300;  // lintian reads every file of the package

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Paragraphs of a deb822 file, as their lines.
std::vector<std::vector<std::string>> Paragraphs(const std::string& text) {
  // One paragraph is open from the start, so back() is valid. A run of blank lines opens just one
  // more, and an empty one left at the end is dropped: empty text gives an empty list.
  std::vector<std::vector<std::string>> paragraphs(1);
  for (const std::string& line : Lines(text)) {
    if (line.empty()) {
      if (!paragraphs.back().empty()) paragraphs.emplace_back();
    } else {
      paragraphs.back().push_back(line);
    }
  }
  if (paragraphs.back().empty()) paragraphs.pop_back();
  return paragraphs;
}

// The first match wins and must start its line: "License: GPL-3+" gives "GPL-3+". A missing field,
// or one whose value starts on the next line, gives an empty string.
std::string FieldValue(const std::vector<std::string>& paragraph, const std::string& field) {
  for (const std::string& line : paragraph)
    if (line.rfind(field + ": ", 0) == 0) return line.substr(field.size() + 2);
  return {};
}

bool IsElf(const fs::path& path) {
  // rfind from position 0 is a starts-with test. The literal is in two parts because the E would
  // otherwise be read as a further hex digit of the escape.
  return ReadFile(path).rfind(
             "\x7f"
             "ELF",
             0) == 0;
}

}  // namespace

void ExpectLintianClean(const fs::path& file) {
  const TCommandResult lintian = RunCommand(
      {"/usr/bin/lintian", "--fail-on", "error,warning", "--info", file.string()}, kLintianLimit);
  EXPECT_EQ(lintian.Status, 0) << file << ": " << lintian.Output;
  for (const std::string& line : Lines(lintian.Output)) {
    EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    EXPECT_NE(line.rfind("W: ", 0), 0u) << line;
  }
  // An override nothing needs any more hides nothing: it goes.
  EXPECT_FALSE(Contains(lintian.Output, "unused-override")) << lintian.Output;
  EXPECT_FALSE(Contains(lintian.Output, "mismatched-override")) << lintian.Output;
}

void ExpectLintianPasses(const fs::path& deb, const fs::path& root) {
  ExpectLintianClean(deb);

  const fs::path overrides = root / "usr/share/lintian/overrides/stowmaster";
  ASSERT_TRUE(fs::is_regular_file(overrides));
  std::string previous;
  for (const std::string& line : Lines(ReadFile(overrides))) {
    if (!line.empty() && line[0] != '#') {
      // The reason must stand directly above its override. A blank line between them fails, and so
      // does a second override under the same comment.
      EXPECT_EQ(previous.rfind("# ", 0), 0u) << "no reason above: " << line;
      EXPECT_GT(previous.size(), 10u) << "no reason above: " << line;
    }
    previous = line;
  }
}

void ExpectHardenedElfFiles(const fs::path& root) {
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // is_regular_file follows links, so links are ruled out first; otherwise Vista.DLL would count
    // as a second copy of XP.DLL. IsElf reads the whole file and comes last.
    if (entry.is_symlink() || !entry.is_regular_file() || !IsElf(entry.path())) continue;
    SCOPED_TRACE(entry.path().string());
    ++checked;
    const TCommandResult elf =
        RunCommand({"/usr/bin/readelf", "-W", "--file-header", "--program-headers",
                    "--section-headers", "--dynamic", "--dyn-syms", entry.path().string()});
    ASSERT_EQ(elf.Status, 0) << elf.Output;
    EXPECT_TRUE(Contains(elf.Output, "GNU_RELRO")) << "no RELRO";
    EXPECT_TRUE(Contains(elf.Output, "(FLAGS)              BIND_NOW")) << "no immediate binding";
    EXPECT_TRUE(Contains(elf.Output, "__stack_chk_fail")) << "no stack protector";
    EXPECT_FALSE(Contains(elf.Output, ".symtab")) << "not stripped";
    EXPECT_FALSE(Contains(elf.Output, ".debug_")) << "debugging information left in";
    // Only the program must be a PIE; a shared library is of type DYN too, but is no executable.
    if (entry.path().parent_path().filename() == "bin") {
      EXPECT_TRUE(Contains(elf.Output, "DYN (Position-Independent Executable file)"));
      EXPECT_TRUE(Contains(elf.Output, "Flags: NOW PIE"));
    }
  }
  // The exact count also keeps a walk that finds no ELF file from passing.
  EXPECT_EQ(checked, 2) << "the program and its USB library";
}

void ExpectCopyrightAndChangelog(const fs::path& root) {
  const fs::path doc = root / "usr/share/doc/stowmaster";
  const auto paragraphs = Paragraphs(ReadFile(doc / "copyright"));
  ASSERT_FALSE(paragraphs.empty());
  EXPECT_EQ(FieldValue(paragraphs.front(), "Format"),
            "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
  // Each licence a Files paragraph names has its text in a paragraph of its own.
  std::set<std::string> named, given;
  bool everyFile = false;
  for (const auto& paragraph : paragraphs) {
    const std::string license = FieldValue(paragraph, "License");
    if (!FieldValue(paragraph, "Files").empty()) {
      // A Files paragraph without a licence puts an empty name here, which is never in the given
      // set, so it fails below.
      named.insert(license);
      if (FieldValue(paragraph, "Files") == "*") everyFile = license == "GPL-3+";
    } else if (!license.empty() && paragraph.size() > 2) {
      given.insert(license);
    }
  }
  EXPECT_TRUE(everyFile) << "Files: * under GPL-3+";
  for (const std::string& license : named) EXPECT_TRUE(given.count(license)) << license;

  // Native: changelog.gz, compressed as gzip -9n does (no name, no time, best compression).
  EXPECT_FALSE(fs::exists(doc / "changelog.Debian.gz"));
  const std::string packed = ReadFile(doc / "changelog.gz");
  // The gzip header takes ten bytes, so this makes the fixed offsets below valid: flags at 3, time
  // at 4 to 7, compression hint at 8.
  ASSERT_GT(packed.size(), 10u);
  EXPECT_EQ(packed.substr(0, 2), "\x1f\x8b");
  EXPECT_EQ(packed[3] & 0x08, 0) << "holds a file name";
  EXPECT_EQ(packed.substr(4, 4), std::string(4, '\0')) << "holds a time";
  EXPECT_EQ(packed[8], 2) << "not the best compression";
  const TCommandResult text = RunCommand({"/bin/gzip", "-dc", (doc / "changelog.gz").string()});
  ASSERT_EQ(text.Status, 0) << text.Output;
  const fs::path plain = root.parent_path() / "changelog";
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // dpkg-parsechangelog opens it. The file lies beside the root, leaving the tree unchanged.
  std::ofstream(plain, std::ios::binary) << text.Output;
  for (const auto& [field, expected] :
       std::vector<std::pair<std::string, std::string>>{{"Source", "stowmaster"},
                                                        {"Version", STOWMASTER_VERSION},
                                                        {"Distribution", "unstable"}}) {
    const TCommandResult value =
        RunCommand({"/usr/bin/dpkg-parsechangelog", "-l", plain.string(), "-S", field});
    EXPECT_EQ(value.Output, expected + "\n") << field;
  }
  const TCommandResult maintainer =
      RunCommand({"/usr/bin/dpkg-parsechangelog", "-l", plain.string(), "-S", "Maintainer"});
  EXPECT_FALSE(Contains(maintainer.Output, "localhost")) << maintainer.Output;
}

void ExpectDesktopDataValid(const fs::path& root) {
  const fs::path share = root / "usr/share";
  const fs::path metainfo = share / "metainfo/org.example.stowmaster.metainfo.xml";
  const std::string xml = ReadFile(metainfo);
  EXPECT_TRUE(Contains(xml, "<id>org.example.stowmaster</id>"));
  // The same vendor and product as in the udev rule, but modalias writes hex digits in capitals;
  // d* takes any device revision.
  EXPECT_TRUE(Contains(xml, "<modalias>usb:v11DBp1000d*</modalias>"));
  EXPECT_TRUE(Contains(xml, "<project_license>GPL-3.0-or-later</project_license>"));
  EXPECT_TRUE(Contains(xml, "<metadata_license>FSFAP</metadata_license>"));
  // The literals join at compile time, so the version macro must be a string literal. The closing
  // quote keeps 1.3 from matching 1.30.
  EXPECT_TRUE(Contains(xml, "<release version=\"" STOWMASTER_VERSION "\""));
  EXPECT_TRUE(Contains(xml, "<launchable type=\"desktop-id\">stowmaster.desktop</launchable>"));
  EXPECT_TRUE(fs::is_regular_file(share / "applications/stowmaster.desktop"));
  const std::vector<std::vector<std::string>> validators = {
      {"/usr/bin/appstreamcli", "validate", "--no-net", metainfo.string()},
      {"/usr/bin/desktop-file-validate", (share / "applications/stowmaster.desktop").string()},
      {"/usr/bin/mandoc", "-T", "lint", (share / "man/man1/stowmaster.1.gz").string()},
      {"/usr/bin/lexgrog", (share / "man/man1/stowmaster.1.gz").string()},
  };
  for (const auto& validator : validators) {
    const TCommandResult result = RunCommand(validator);
    EXPECT_EQ(result.Status, 0) << validator.front() << ": " << result.Output;
  }
}
