#pragma once
#include <optional>
#include <string>

// Local files opened beneath a folder, so that what is checked is what is used. Every name below
// the folder is opened from its parent's descriptor, none may be a link, and ".." may not climb
// above the folder; a second process that swaps a name for a link after the check cannot
// redirect the work, since the work goes through the descriptors. Where the kernel has
// openat2(), each step also asks it to refuse links and escapes; elsewhere openat() with
// O_NOFOLLOW does the same for one name at a time.
//
// Paths are written as the run's paths are (see LocalFiles.h): "\" is a separator, and a name
// that does not exist exactly is matched whatever its letter case, by reading the folder through
// its descriptor. A relative path is taken from the working folder.

// An open descriptor, closed with its owner.
class TLocalHandle {
 public:
  TLocalHandle() = default;
  explicit TLocalHandle(int fd) : fd_(fd) {}
  ~TLocalHandle();
  TLocalHandle(TLocalHandle&& other) noexcept : fd_(other.Release()) {}
  TLocalHandle& operator=(TLocalHandle&& other) noexcept;
  TLocalHandle(const TLocalHandle&) = delete;
  TLocalHandle& operator=(const TLocalHandle&) = delete;

  int Fd() const { return fd_; }
  int Release();
  // A path that the system resolves to this very object, whatever stands at its name now; for
  // callees that take paths (the USB access library, the FTP client).
  std::string ProcPath() const;

 private:
  int fd_ = -1;
};

// A file about to be written: the folder it goes into, open, and its name there (the existing
// entry's letter case when one matches, else as written).
struct TLocalSpot {
  TLocalHandle Folder;
  std::string Name;
  // The path of the name inside the open folder.
  std::string Path() const { return Folder.ProcPath() + "/" + Name; }
};

// A plain file that lies inside the folder, open for reading; nothing when the path names no
// such file, leaves the folder, or passes a link on the way.
std::optional<TLocalHandle> OpenLocalSourceBeneath(const std::string& path,
                                                   const std::string& folder);
// The folder of a file to be written, when it lies inside the folder and no link stands on
// the way; nothing as well when the name is a folder or a link.
std::optional<TLocalSpot> OpenLocalTargetBeneath(const std::string& path,
                                                 const std::string& folder);
// Any entry that lies inside the folder, whatever stands at its name (nothing, a file, a folder,
// a link), with the folder that holds it open; nothing when the way to it leaves the folder or
// passes a link.
std::optional<TLocalSpot> OpenLocalEntryBeneath(const std::string& path, const std::string& folder);
// The local actions on names inside the folder, through the holding folder's descriptor: only a
// file (or a link itself) is deleted, one folder level is made, only an empty folder is removed.
bool DeleteLocalFileBeneath(const std::string& path, const std::string& folder);
bool MakeLocalFolderBeneath(const std::string& path, const std::string& folder);
bool RemoveLocalFolderBeneath(const std::string& path, const std::string& folder);
// A folder that lies inside the folder (the folder itself for an empty rest), open.
std::optional<TLocalHandle> OpenLocalFolderBeneath(const std::string& path,
                                                   const std::string& folder);

// Test seam: walk with openat() alone, as on a kernel without openat2().
void SetLocalWalkWithoutOpenat2(bool without);
