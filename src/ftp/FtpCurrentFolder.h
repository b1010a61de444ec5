#pragma once
#include <string>

// What the FTP link learnt of the server during one statement that no listing tells: the folder
// that a successful command left current. Each round trip costs a reply's latency, so a
// statement does not change to a folder twice; anything that may have changed the server's
// state (a failure, a keep-alive, a restart, the end of the statement) forgets it. The folders'
// listings are held above the link, with every link's.
class TFtpCurrentFolder {
 public:
  // Outside a statement nothing is held for long: every question goes to the server.
  void BeginStatement();
  void EndStatement();
  // Called before each question; outside a statement it lets the last answer go.
  void Refresh();

  // The FTP folder is current on the server; an empty one means it is not known.
  void InFolder(const std::string& ftpFolder) { current_ = ftpFolder; }
  bool IsIn(const std::string& ftpFolder) const;

  void Forget();

 private:
  bool inStatement_ = false;
  std::string current_;
};
