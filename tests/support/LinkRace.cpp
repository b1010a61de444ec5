/*
 * Runs wildcard copies while TLinkSwapper threads keep exchanging a folder or file for a link to
 * the user's files, then checks what arrived. Content tells the two sides apart: package files
 * start with "package ", the user's hold kOwn. The checks come after the swappers' scope ends,
 * when the real entries are back under their names.
 */
#include "LinkRace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "LinkSwapper.h"

namespace fs = std::filesystem;

void TLinkRace::SwappedSourcesNeverSendTheUsersFiles(int files) {
  const fs::path source = PackageFolder() / "Source";
  for (int i = 1; i <= files; ++i) {
    fs::create_directories(source);
    std::ofstream(source / Numbered("A", i), std::ios::binary) << "package " << i;
    // The same name exists on both sides, so a followed link would find a file to send.
    outside.Write(Numbered("A", i), kOwn);
  }
  // Exists only outside, so its name on the receiver or in the log would show that the linked
  // folder was listed.
  outside.Write("Secret.tap", kOwn);
  for (int pass = 0; pass < kPasses; ++pass)
    fs::create_directories(ReceiverFile("ProgramFiles/R" + std::to_string(pass)));
  {
    // Must come before the folder's swapper: it opens the source folder by path, which could lead
    // through the link once that one runs. Swaps A03.tap, so files must be at least 3.
    TLinkSwapper file(source / Numbered("A", 3), outside.Path() / Numbered("A", 3));
    TLinkSwapper folder(source, outside.Path());
    RunPasses([](int pass) {
      return "CopyFile: *.tap to \\ProgramFiles\\R" + std::to_string(pass) + "\\";
    });
    // More swaps than passes, or the copies hardly met a race.
    EXPECT_GT(folder.Swaps(), kPasses);
  }
  int sent = 0;
  for (const fs::path& path : Everything(ReceiverFile("ProgramFiles"))) {
    if (!fs::is_regular_file(path)) continue;
    SCOPED_TRACE(path.string());
    EXPECT_NE(path.filename(), "Secret.tap");
    EXPECT_EQ(FileText(path).rfind("package ", 0), 0u) << FileText(path);
    ++sent;
  }
  // Each pass copies into its own folder, R0 to R19, so no copy overwrites another and files and
  // log lines match one to one.
  EXPECT_EQ(sent, CountLoggedFrom("Successfully copied "));
  EXPECT_GT(sent, 0) << "some copies must have gone through between the swaps";
  for (const auto& line : RunLog())
    EXPECT_EQ(line.find("Secret.tap"), std::string::npos) << "the user's names stay unread";
}

void TLinkRace::SwappedDestinationFolderNeverTakesAFile(int files) {
  fs::create_directories(ReceiverFile("ProgramFiles"));
  for (int i = 1; i <= files; ++i)
    std::ofstream(ReceiverFile("ProgramFiles/" + Numbered("D", i))) << "receiver " << i;
  const fs::path destination = PackageFolder() / "Destination";
  fs::create_directory(destination);
  outside.Write("Own.txt", kOwn);
  {
    TLinkSwapper folder(destination, outside.Path());
    RunPasses([](int) { return std::string("CopyFile: #:\\ProgramFiles\\*.tap to Got.tap"); });
    EXPECT_GT(folder.Swaps(), kPasses);
  }
  EXPECT_EQ(Everything(outside.Path()), std::vector<fs::path>{outside.Path() / "Own.txt"});
  EXPECT_EQ(outside.Read("Own.txt"), kOwn);
  EXPECT_GT(CountLoggedFrom("Successfully copied "), 0);
  for (const fs::path& path : Everything(destination))
    EXPECT_EQ(path.filename(), "Got.tap") << "no temporary file stays";
}

void TLinkRace::RunPasses(const std::function<std::string(int pass)>& line) {
  std::string script;
  for (int pass = 0; pass < kPasses; ++pass) script += line(pass) + "\r\n";
  RunScript(script);
}

int TLinkRace::CountLoggedFrom(const std::string& prefix) const {
  int count = 0;
  for (const auto& logged : RunLog()) count += logged.rfind(prefix, 0) == 0;
  return count;
}

std::vector<fs::path> TLinkRace::Everything(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) found.push_back(entry);
  // Directory iteration has no set order.
  std::sort(found.begin(), found.end());
  return found;
}

std::string TLinkRace::Numbered(const char* stem, int i) {
  // "A" with 3 gives "A03.tap", with 12 "A12.tap".
  return stem + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".tap";
}

std::string TLinkRace::FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
