#pragma once
#include <string>

// The program's package given as a .zip archive (--package FILE.zip, or FILE.zip as the
// operand): the archive is its identity (lock, the user's folders for its log and settings),
// and a private copy of its package root, made once the package is claimed, is its folder.

// The archive as the user named it; "" when the package is a folder.
void SetProgramArchive(const std::string& given);
const std::string& ProgramArchive();
// Its real path, the package's identity.
const std::string& ProgramArchiveIdentity();

// Unpacks the archive's package root into a private folder, and makes that the program's
// folder. "" when done, else the line that refuses the archive.
std::string UnpackProgramArchive();
// The private folder of the unpacked archive, removed; nothing when there is none.
void RemoveProgramArchiveFolder();

// Unpacks an archive into a private folder of its own, for a reading that needs no run (the
// check). Root is "" or "Top/", the package root in the archive. Removes the folder when it
// goes.
class TUnpackedArchive {
 public:
  TUnpackedArchive() = default;
  ~TUnpackedArchive();
  TUnpackedArchive(const TUnpackedArchive&) = delete;
  TUnpackedArchive& operator=(const TUnpackedArchive&) = delete;

  // "" when done, else the refusal line naming the archive as given.
  std::string Unpack(const std::string& archive);
  const std::string& Folder() const { return folder_; }
  const std::string& Root() const { return root_; }
  void Remove();

 private:
  std::string folder_;
  std::string root_;
};
