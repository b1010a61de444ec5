#pragma once
#include <string>

// The receiver's free space, asked once for each copy statement and lessened by every upload
// the statement starts, so that a file that cannot fit beside the one it replaces is never
// started, and nothing is deleted for it.

// Marks one copy statement for as long as it lives. Outside one, every upload asks afresh.
class TCopyStatement {
 public:
  TCopyStatement();
  ~TCopyStatement();
  TCopyStatement(const TCopyStatement&) = delete;
  TCopyStatement& operator=(const TCopyStatement&) = delete;
};

// False when the receiver reported less free space than the local file needs; otherwise the
// file's size is taken off what is left. A link that reports no free space, or a file whose
// size cannot be read, is not held back here.
bool TakeRoomForUpload(const std::string& localPath);
