#pragma once
#include <string>

// What a link is given when it is made: the connection settings as the set-up screens left
// them, read once before the link is made. The password is the one the secret store gave; a
// link hands it to its server and to nothing else: no line for the user or the log holds it.
struct TLinkSettings {
  // FTP: the server's name or dotted address, the user and the port as typed (read as a number
  // only when the connection opens, where a port that is none is the opening's failure).
  std::string FtpServer;
  std::string FtpUserName;
  std::string FtpPassword;
  std::string FtpPort;
  // Direct USB: the file name of the USB access library chosen, and the package's folder, where
  // a package may carry a library of that name that is never opened.
  std::string UsbLibraryName;
  std::string PackageFolder;
};

// What a link may tell the run while it works: its progress lines, the end of a copy it carried
// (a stopped copy ends failed), and that what the run listed through it may have changed. The
// causes of its failures it keeps until the run asks (TToppyLink::TakeLinkFailure). Made by the
// run, it outlives every link.
class TLinkContext {
 public:
  virtual ~TLinkContext() = default;

  // A line for the user, forced past the message timing or not, for the run's message time.
  virtual void Say(const std::string& line, bool force) = 0;
  // The same for seconds (-1: until the next line).
  virtual void Say(const std::string& line, bool force, double seconds) = 0;
  virtual void SayHelp(const std::string& line) = 0;
  // The run shows its progress lines (not a quiet run).
  virtual bool ShowsProgress() const = 0;
  virtual void Log(const std::string& line) = 0;
  // The window shows that it is busy while a call that may take long lasts.
  virtual void Busy(bool busy) = 0;

  // The connection was opened, or its opening tried without an error: the run closes it at its
  // end. With keepAlive an idle connection is ticked (KeepAlive) until it is closed.
  virtual void Opened(bool keepAlive) = 0;
  // The copy under way is over; failed when it did not arrive whole.
  virtual void CopyEnded(bool failed) = 0;
  // The receiver may have changed in ways the link cannot tell: what was listed is listed again.
  virtual void ListingsMayHaveChanged() = 0;
};
