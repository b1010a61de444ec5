#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ftp/FtpCurrentFolder.h"
#include "util/ListedEntry.h"

class TFtpClient;

// The receiver operations over FTP. Receiver paths begin with "#:" and use "\" or "/" as
// separators; each operation first makes the folder of its path the server's current folder,
// unless a successful command of the same statement left it current. Each existence test lists
// the folder afresh: the listings a statement reuses are held above the link. Exceptions of the
// client pass through to the caller. The client is not owned.
class TToppyFTP {
 public:
  explicit TToppyFTP(TFtpClient& client) : client_(client) {}

  bool OpenComms(const std::string& server, const std::string& userName,
                 const std::string& password, int port);
  bool CloseComms();
  bool ResetToppy();
  bool LoadNewFirmware(const std::string& path);
  // The same for a file the caller opened: source reads it (a path of the opened file), while
  // path, as written, gives its name and the "#" test.
  bool LoadNewFirmwareFrom(const std::string& source, const std::string& path);
  bool MkDir(const std::string& path);
  bool FileExists(const std::string& path);
  bool DirectoryExists(const std::string& path);
  // Exactly one of the two is a receiver path; a local path may hold no "#". A download goes into
  // the local file named, which the caller made ready and puts in place. True when the transfer
  // took place, even when it failed on the way: TransferFailed() then says so.
  bool CopyFile(const std::string& source, const std::string& destination);
  // The last copy took place and failed: the server sent other data than the file.
  bool TransferFailed() const { return transferFailed_; }
  bool DeleteFile(const std::string& path);
  bool RmDir(const std::string& path);
  bool KeepConnectionAlive();
  // The receiver's free space in bytes from the server's STAT reply; nothing when the server
  // does not say.
  std::optional<uint64_t> FreeSpace();
  // The server ended the session after a firmware upload: the link must log on again before it
  // asks anything more. Cleared by OpenComms and CloseComms.
  bool SessionEndedByServer() const { return sessionEnded_; }

  // The names of the files in the path's folder that match the wildcard pattern of its leaf
  // name (as #:\ProgramFiles\*.tap), in listing order. Names that could not be used as a local
  // file name (holding a separator, "." or "..") are left out.
  std::vector<std::string> MatchingFiles(const std::string& path);
  // A fresh listing of the path's folder, as FileExists and DirectoryExists read it: its folders
  // (but those whose names begin with ".") and files, sorted as the listing lines are; nothing
  // when that folder cannot be made the current one.
  std::optional<std::vector<TListedEntry>> ListFolder(const std::string& path);
  // Whether a name in the next upload's folder is known to be taken (given its path from the
  // server's root, "/ProgramFiles/A.tap.q7Rk2Z.~sm"), so that no temporary name is drawn onto
  // it; for that one call. Without it no name is known to be taken.
  void KnowTakenNames(std::function<bool(const std::string& ftpPath)> taken) {
    takenNames_ = std::move(taken);
  }

  bool ChangeToParentDir(const std::string& path);

  // What broke the connection or refused the work since the last call (see TFtpClient).
  std::string TakeLinkFailure();

  // Between the two, the folder a command left current is used again; outside a statement
  // every operation changes to its folder afresh.
  void BeginStatement() { memory_.BeginStatement(); }
  void EndStatement() { memory_.EndStatement(); }
  // Called whenever the server's state may have changed in ways the link cannot tell (a
  // failure, a keep-alive, a restart, a new connection), so that what is held above goes too.
  void WhenForgetting(std::function<void()> handler) { onForget_ = std::move(handler); }

  // Where the last upload left its whole new file because it could not put it in the target's
  // place (the old file was deleted but the new one could not take its name, or the server
  // would not rename and the plain upload failed too): "#:\ProgramFiles\A.tap.q7Rk2Z.~sm";
  // empty when it did not.
  const std::string& LeftUnderTemporaryName() const { return leftBehind_; }

 private:
  bool IsListed(const std::string& path, bool folder);
  // Runs an operation whose false answer is a failure; a failure, answered or raised, forgets
  // what the statement learnt of the server.
  template <class TOperation>
  bool Guarded(TOperation&& operation);
  void ForgetAll();
  bool Upload(const std::string& source, const std::string& destination,
              const std::function<bool(const std::string&)>& taken);
  bool Download(const std::string& source, const std::string& destination);
  class TReplaceSteps;
  void NoteLeftBehind(const std::string& temporary);
  bool DeleteQuietly(const std::string& name);
  void EndOfFlash();

  TFtpClient& client_;
  TFtpCurrentFolder memory_;
  std::function<void()> onForget_;
  std::function<bool(const std::string&)> takenNames_;
  std::string leftBehind_;
  bool transferFailed_ = false;
  bool sessionEnded_ = false;
};
