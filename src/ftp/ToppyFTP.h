#pragma once
#include <string>
#include <vector>

class TFtpClient;

// The receiver operations over FTP. Receiver paths begin with "#:" and use "\" or "/" as
// separators; each operation first makes the folder of its path the server's current folder.
// Exceptions of the client pass through to the caller. The client is not owned.
class TToppyFTP {
 public:
  explicit TToppyFTP(TFtpClient& client) : client_(client) {}

  bool OpenComms(const std::string& server, const std::string& userName,
                 const std::string& password, int port);
  bool CloseComms();
  bool ResetToppy();
  bool LoadNewFirmware(const std::string& path);
  bool MkDir(const std::string& path);
  bool FileExists(const std::string& path);
  bool DirectoryExists(const std::string& path);
  // Exactly one of the two is a receiver path; a local path may hold no "#".
  bool CopyFile(const std::string& source, const std::string& destination);
  bool DeleteFile(const std::string& path);
  bool RmDir(const std::string& path);
  bool KeepConnectionAlive();

  // The names of the files in the path's folder that match the wildcard pattern of its leaf
  // name (as #:\ProgramFiles\*.tap), in listing order. Names that could not be used as a local
  // file name (holding a separator, "." or "..") are left out.
  std::vector<std::string> MatchingFiles(const std::string& path);

  bool ChangeToParentDir(const std::string& path);

  // What broke the connection or refused the work since the last call (see TFtpClient).
  std::string TakeLinkFailure();

  // Where the last upload left its whole new file because the old file was deleted but the new
  // one could not take its name ("#:\ProgramFiles\A.tap.~sm"); empty when it did not.
  const std::string& LeftUnderTemporaryName() const { return leftBehind_; }

 private:
  bool IsListed(const std::string& path, const std::string& kind);
  bool Upload(const std::string& source, const std::string& destination);
  bool Download(const std::string& source, const std::string& destination);
  enum class TRename { kRenamed, kRefused, kTargetKept, kLeftBehind };
  bool PutThroughTemporaryName(const std::string& source, const std::string& remote);
  TRename RenameOver(const std::string& temporaryName, const std::string& name);
  bool DeleteQuietly(const std::string& name);

  TFtpClient& client_;
  std::string leftBehind_;
};
