#pragma once
#include <functional>
#include <optional>
#include <string>

#include "receiver/CopyEnd.h"
#include "toolkit/LocalHandles.h"

// The script's file statements, given the text after the keyword, trimmed. A failure reports
// itself and sets the failure flag; the run goes on.
void DoCopyFile(const std::string& argument);
void DoDeleteFile(const std::string& argument);
void DoMkDir(const std::string& argument);
void DoRmDir(const std::string& argument);

// The steps of a copy, for the statements above and their tests.

// Fills the run's file list with the files that match a mapped source pattern, at most 50, in
// the order the search found them; returns their number.
int ExpandWildcard(const std::string& pattern);
// Copies by the sides of its two ends: local to local, one side the receiver, or receiver to
// receiver through a local temporary file.
void RouteCopy(const TCopyEnd& source, const TCopyEnd& destination, bool noOverwrite);
// Copies one file when one side is the receiver, with its checks, messages and the copy wait.
void CopyOneFile(const TCopyEnd& source, const TCopyEnd& destination, bool noOverwrite);
// For an ending of the program while a copy is under way: waits for the copy's end, then puts a
// download that arrived whole in place and removes its temporary file, so that nothing is left
// half-done.
void FinishCopyUnderWay();
// A second ending meanwhile stops the copy (over USB the receiver is told to cancel); the wait
// of FinishCopyUnderWay then ends with the copy failed and its temporary file removed.
void CancelCopyUnderWay();
// The local file through which a copy from receiver to receiver passes.
std::string TemporaryCopyPath();
// The folder that takes the temporary file for a package folder: the package folder when it
// takes files, else the user's own folder for the package, which the settings layer knows. The
// program's entry hands the rule down; without one the package folder is used. Beneath is the
// folder from which the temporary file is reached with no link followed.
struct TTemporaryFolder {
  std::string Folder;
  std::string Beneath;
};
using TTemporaryFolderRule = std::function<TTemporaryFolder(const std::string& packageFolder)>;
void SetTemporaryFolderRule(TTemporaryFolderRule rule);
// The local side of a copy that the package names, opened inside the package folder with no
// link on the way (the program's own temporary file inside its own folder); nothing when it
// leaves the folder or passes a link. The copy then uses what was opened, never the name again.
std::optional<TLocalHandle> OpenCopySource(const std::string& source);
std::optional<TLocalSpot> OpenCopyTarget(const std::string& target);
