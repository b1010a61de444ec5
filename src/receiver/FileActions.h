#pragma once
#include <functional>
#include <string>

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
// Copies by the sides of "{source} to {destination}": local to local, one side the receiver,
// or receiver to receiver through a local temporary file.
void RouteCopy(const std::string& text, bool noOverwrite);
// Copies one file when one side is the receiver, with its checks, messages and the copy wait.
void CopyOneFile(const std::string& source, const std::string& destination, bool noOverwrite);
// The local file through which a copy from receiver to receiver passes.
std::string TemporaryCopyPath();
// The folder that takes the temporary file for a package folder: the package folder when it
// takes files, else the user's own folder for the package, which the settings layer knows. The
// program's entry hands the rule down; without one the package folder is used.
using TTemporaryFolderRule = std::function<std::string(const std::string& packageFolder)>;
void SetTemporaryFolderRule(TTemporaryFolderRule rule);
// The local side of a copy that the package names stays inside the package folder; the
// program's own temporary file may lie elsewhere.
bool LocalSourceAllowed(const std::string& source);
bool LocalTargetAllowed(const std::string& target);
