#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ArchiveEntryRules.h"
#include "app/ArchiveReader.h"

// A package as users download it: a .zip holding Stowmaster.cfg at its top or in its one top
// folder, with the files beside it. Open judges every entry from the directory before a byte
// is written; UnpackRoot then writes the package root's files, counting the real sizes as it
// goes. A refusal is "{entry}: {reason}", or the reason alone when it concerns the whole
// archive.
class TPackageArchive {
 public:
  explicit TPackageArchive(TArchiveLimits limits = {}) : limits_(limits) {}

  // Opens and judges the archive; false with the refusal.
  bool Open(const std::string& path, std::string& refusal);
  // "" or "Top/": the package root inside the archive.
  const std::string& Root() const { return root_; }
  // What unpacking the root writes, as the directory says, and in how many entries.
  std::uint64_t RootBytes() const { return rootBytes_; }
  std::size_t RootEntries() const { return rootEntries_; }

  // Writes the root's entries under folder, which exists and is empty. On a refusal the folder
  // may hold part of them: the caller removes it.
  bool UnpackRoot(const std::string& folder, std::string& refusal);

 private:
  struct TListed {
    std::string Path;  // ArchiveEntryPath of the name
    std::uint64_t PackedAtMost = 0;
  };
  bool Survey(std::string& refusal);
  bool FindRoot(std::string& refusal);
  bool Unpack(const TArchiveEntry& entry, const TListed& listed, const std::string& folder,
              std::uint64_t& total, std::string& refusal);

  TArchiveLimits limits_;
  std::unique_ptr<TArchiveReader> reader_;
  std::vector<TArchiveEntry> entries_;
  std::vector<TListed> listed_;
  std::string root_;
  std::uint64_t rootBytes_ = 0;
  std::size_t rootEntries_ = 0;
};

// "stowmaster: the package archive {archive} is refused: {refusal}"
std::string ArchiveRefusalLine(const std::string& archive, const std::string& refusal);

// The name ends in ".zip", in any letter case.
bool HasArchiveName(const std::string& path);
