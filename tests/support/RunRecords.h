#pragma once
#include <filesystem>
#include <string>
#include <vector>

// When STOWMASTER_RUN_RECORDS names a folder, each test keeps what its runs wrote (run logs,
// USB traces, FTP command journals) in a folder of its own below it, so that two builds' records
// can be compared (scripts/collect-run-records.sh). Otherwise nothing is kept. Defined with
// ScratchFolder, whose folders hold what is kept.
namespace RunRecords {
// The current test's record folder, or an empty path when records are not kept.
std::filesystem::path TestFolder();
// Copies the record files found below `folder` before the folder is removed.
void Keep(const std::filesystem::path& folder);
// Keeps lines a test holds in memory, such as the run log of a run inside the test's process.
void KeepLines(const std::string& name, const std::vector<std::string>& lines);
}  // namespace RunRecords
