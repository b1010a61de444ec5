#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ScratchFolder.h"

// The races a link must come through whole: a second writer in the package folder swaps a folder
// or a file for a link to the user's own files, as fast as it can, while wildcard copies run. A
// fixture of whole runs over one link gives the run; the checks are the same over every link.
class TLinkRace {
 public:
  static constexpr int kPasses = 20;
  virtual ~TLinkRace() = default;

 protected:
  virtual std::filesystem::path PackageFolder() const = 0;
  // The receiver's side of a receiver path without its root ("ProgramFiles/A.tap").
  virtual std::filesystem::path ReceiverFile(const std::string& relative) const = 0;
  // Runs the script in the package folder; the receiver is there already.
  virtual void RunScript(const std::string& script) = 0;
  virtual std::vector<std::string> RunLog() const = 0;

  // Uploads: the source folder, and one file in it, are swapped for links to
  // the user's files of the same names; the receiver gets only the package's own bytes.
  void SwappedSourcesNeverSendTheUsersFiles(int files);
  // Downloads: the package's destination folder is swapped for a link to a folder of the user's;
  // nothing arrives there, not even a temporary file.
  void SwappedDestinationFolderNeverTakesAFile(int files);

  // Runs a script of one statement a pass.
  void RunPasses(const std::function<std::string(int pass)>& line);
  int CountLoggedFrom(const std::string& prefix) const;
  // Every entry below the folder (links included, not followed), sorted.
  static std::vector<std::filesystem::path> Everything(const std::filesystem::path& folder);
  static std::string Numbered(const char* stem, int i);
  static std::string FileText(const std::filesystem::path& path);

  const std::string kOwn = "the user's own";
  ScratchFolder outside;
};
