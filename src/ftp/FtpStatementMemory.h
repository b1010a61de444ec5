#pragma once
#include <map>
#include <string>
#include <vector>

// What the FTP link learnt of the server during one statement: the folder that a successful
// command left current, and the listings of the folders it listed, kept as the server gave
// them. Each round trip costs a reply's latency, so a statement does not ask twice; anything
// that may have changed the server's state (a failure, a keep-alive, a restart, the end of the
// statement) forgets it all.
class TFtpStatementMemory {
 public:
  // Outside a statement nothing is held for long: every question goes to the server.
  void BeginStatement();
  void EndStatement();
  // Called before each question; outside a statement it lets the last answers go.
  void Refresh();

  // The FTP folder is current on the server; an empty one means it is not known.
  void InFolder(const std::string& ftpFolder) { current_ = ftpFolder; }
  bool IsIn(const std::string& ftpFolder) const;

  // The held listing of a folder, or nullptr.
  const std::vector<std::string>* Listing(const std::string& ftpFolder) const;
  void Listed(const std::string& ftpFolder, std::vector<std::string> lines);
  // A line now true of the folder ("F: A.tap" after an upload), added to its held listing.
  void Added(const std::string& ftpFolder, const std::string& line);
  void DropListing(const std::string& ftpFolder) { listings_.erase(ftpFolder); }

  void Forget();

 private:
  bool inStatement_ = false;
  std::string current_;
  std::map<std::string, std::vector<std::string>> listings_;
};
