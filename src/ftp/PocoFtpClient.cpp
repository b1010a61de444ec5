#include "ftp/PocoFtpClient.h"

#include <Poco/Exception.h>
#include <Poco/Net/DialogSocket.h>
#include <Poco/Net/FTPClientSession.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Net/StreamSocketImpl.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "ftp/DownloadWriter.h"
#include "ftp/FtpError.h"
#include "ftp/FtpListing.h"
#include "toolkit/EndingSignals.h"
#include "util/TextRoutines.h"

namespace {

using Clock = std::chrono::steady_clock;
using Poco::Net::StreamSocket;

// One reply, however many lines, is never larger than this; a server that keeps talking is
// cut off instead of filling the memory.
constexpr int kMaxReplyBytes = 64 * 1024;
// A STAT reply may list much more; what is kept of it has a limit of its own, and the rest of a
// longer one is read and thrown away, up to a bound, so that the session stays in step.
constexpr std::size_t kMaxStatusBytes = 1024 * 1024;
constexpr int kMaxDrainedBytes = 64 * 1024 * 1024;
constexpr std::size_t kMaxListingBytes = 16 * 1024 * 1024;
// Data moves in large blocks; Poco's socket streams would move 1 KB at a time.
constexpr std::size_t kBlockSize = 1024 * 1024;

Poco::Timespan AsTimespan(std::chrono::microseconds time) {
  return Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(time.count()));
}

// The control connection's socket. Every reply must arrive within the time limit counted from
// the command (a trickle of bytes does not extend it), a connection the server closes is an
// error at once (Poco would wait for the rest of a reply forever), and a reply has a size limit.
class TControlSocketImpl : public Poco::Net::StreamSocketImpl {
 public:
  explicit TControlSocketImpl(std::chrono::milliseconds timeout) : timeout_(timeout) {}

  void ExpectReply() { ExpectReply(timeout_); }
  void ExpectReply(std::chrono::milliseconds limit) {
    deadline_ = Clock::now() + limit;
    received_ = 0;
  }
  // The size one reply may have; kMaxReplyBytes unless a command's reply is known to be longer.
  void LimitReply(int bytes) { limit_ = bytes; }

  // True when the server closes the connection within the time; what it sends meanwhile is
  // thrown away.
  bool ClosedWithin(std::chrono::milliseconds time) {
    const auto end = Clock::now() + time;
    try {
      for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now());
        if (left.count() <= 0 || !poll(AsTimespan(left), SELECT_READ)) return false;
        char buffer[512];
        if (Poco::Net::StreamSocketImpl::receiveBytes(buffer, sizeof buffer, 0) <= 0) return true;
      }
    } catch (const Poco::Exception&) {
      return true;  // reset by the server
    }
  }

  using Poco::Net::StreamSocketImpl::receiveBytes;
  using Poco::Net::StreamSocketImpl::sendBytes;

  int sendBytes(const void* buffer, int length, int flags) override {
    // A server that has gone away must not end the program with SIGPIPE.
    const int sent = Poco::Net::StreamSocketImpl::sendBytes(buffer, length, flags | MSG_NOSIGNAL);
    ExpectReply();
    return sent;
  }

  int receiveBytes(void* buffer, int length, int flags) override {
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline_ - Clock::now());
    if (left.count() <= 0 || !poll(AsTimespan(left), SELECT_READ))
      throw Poco::TimeoutException("The server did not answer in time");
    const int received = Poco::Net::StreamSocketImpl::receiveBytes(buffer, length, flags);
    if (received <= 0)
      throw Poco::Net::ConnectionAbortedException("The server closed the connection");
    received_ += received;
    if (received_ > limit_) throw Poco::Net::NetException("The server's reply is too long");
    return received;
  }

 private:
  std::chrono::milliseconds timeout_;
  Clock::time_point deadline_ = Clock::now();
  int received_ = 0;
  int limit_ = kMaxReplyBytes;
};

bool HoldsLineBreak(const std::string& text) {
  return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

std::string ReplyText(std::string reply) {
  while (!reply.empty() && (reply.back() == '\r' || reply.back() == '\n')) reply.pop_back();
  return reply;
}

// Data that is not what the server was asked for: the transfer took place and is refused.
class ERefusedData : public EFtpError {
 public:
  using EFtpError::EFtpError;
};

// A transfer stopped because the program is ending: a second termination signal came while it
// held the event loop.
class EStoppedTransfer : public EFtpError {
 public:
  using EFtpError::EFtpError;
};

void StopWhenEnding() {
  if (TerminationSignalsCounted() >= 2)
    throw EStoppedTransfer("The transfer was stopped: the program is ending");
}

// A receiver's server answers a listing of an empty folder with "550 No files found." and no
// data connection.
class ENoFilesFound : public EFtpError {
 public:
  ENoFilesFound() : EFtpError("No files found.") {}
};

bool SaysNoFilesFound(int status, const std::string& reply) {
  return status == 550 &&
         Trim(ReplyText(reply.substr(std::min<std::size_t>(3, reply.size())))) == "No files found.";
}

// "213 1234": the size; nothing for any other reply.
std::optional<std::uint64_t> SizeInReply(const std::string& reply) {
  if (reply.rfind("213 ", 0) != 0) return std::nullopt;
  const std::string digits = ReplyText(reply.substr(4));
  const char* end = digits.data() + digits.size();
  std::uint64_t size = 0;
  const auto [stop, error] = std::from_chars(digits.data(), end, size);
  if (digits.empty() || error != std::errc() || stop != end) return std::nullopt;
  return size;
}

std::string DescribeTime(std::chrono::milliseconds time) {
  if (time.count() % 1000 == 0) return std::to_string(time.count() / 1000) + " seconds";
  return std::to_string(time.count()) + " milliseconds";
}

}  // namespace

// Poco's session with the data connection taken in hand: large blocks, a time limit on each
// block, and the transfer's final reply read under the control connection's limits.
class TPocoFtpClient::TSession : public Poco::Net::FTPClientSession {
 public:
  TSession(const StreamSocket& socket, TControlSocketImpl& control,
           std::chrono::milliseconds timeout)
      : FTPClientSession(socket, false), control_(control), timeout_(timeout) {
    setTimeout(AsTimespan(timeout));
    // Active mode; PORT where it can work, EPRT on an IPv6 connection.
    setPassive(false, socket.address().af() != AF_INET);
  }

  void ReadGreeting() {
    std::string reply;
    const int status = _pControlSocket->receiveStatusMessage(reply);
    if (!isPositiveCompletion(status))
      throw Poco::Net::FTPException("The server refused the connection", ReplyText(reply), status);
  }

  std::string FolderIn(const std::string& reply) { return extractPath(reply); }

  // Opens the data connection for the command, lets move() carry the data, then reads the
  // server's closing reply. A local failure inside move() ends the transfer, reads the reply
  // that keeps the connection in step, and passes the failure on.
  void Transfer(const std::string& command, const std::string& argument,
                const std::function<void(StreamSocket&)>& move) {
    const std::chrono::milliseconds finalReply = std::exchange(nextFinalReply_, timeout_);
    StreamSocket data = establishDataConnection(command, argument);
    data.setReceiveTimeout(AsTimespan(timeout_));
    data.setSendTimeout(AsTimespan(timeout_));
    try {
      move(data);
    } catch (const EStoppedTransfer&) {
      Abort(data);
      throw;
    } catch (const EFtpError&) {
      data.close();
      std::string reply;
      FinishTransfer(reply, timeout_);
      throw;
    }
    data.close();
    std::string reply;
    const int status = FinishTransfer(reply, finalReply);
    if (!isPositiveCompletion(status))
      throw Poco::Net::FTPException("The transfer failed", ReplyText(reply), status);
  }

  // The active data connection, made here rather than by Poco, which takes whatever connects
  // first: only the server's own address may connect, so that no third host can feed a download
  // or a listing, or receive an upload. Another peer is closed at once and the transfer fails;
  // the server's closing reply is read, so that the control connection stays in step.
  StreamSocket establishDataConnection(const std::string& command,
                                       const std::string& argument) override {
    Poco::Net::ServerSocket listener(
        Poco::Net::SocketAddress(_pControlSocket->address().host(), 0));
    sendPortCommand(listener.address());
    std::string reply;
    const int status = sendCommand(command, argument, reply);
    if (command == "LIST" && SaysNoFilesFound(status, reply)) throw ENoFilesFound();
    if (!isPositivePreliminary(status))
      throw Poco::Net::FTPException(command + " command failed", ReplyText(reply), status);
    if (!listener.poll(AsTimespan(timeout_), Poco::Net::Socket::SELECT_READ))
      throw Poco::Net::FTPException("The server has not initiated a data connection");
    Poco::Net::SocketAddress peer;
    StreamSocket data = listener.acceptConnection(peer);
    if (peer.host() == _pControlSocket->peerAddress().host()) return data;
    data.close();
    listener.close();
    FinishTransfer(reply, timeout_);
    throw ERefusedData("A data connection came from " + peer.host().toString() +
                       ", which is not the FTP server");
  }

  // The lines of the STAT reply; nothing when it is refused or longer than kMaxStatusBytes.
  std::vector<std::string> StatusLines() {
    _pControlSocket->sendMessage("STAT");
    control_.LimitReply(kMaxDrainedBytes);
    try {
      std::vector<std::string> lines = ReadStatusReply();
      control_.LimitReply(kMaxReplyBytes);
      return lines;
    } catch (...) {
      control_.LimitReply(kMaxReplyBytes);
      throw;
    }
  }

  bool ServerClosedWithin(std::chrono::milliseconds time) { return control_.ClosedWithin(time); }

  // The closing reply of the next transfer may take this long.
  void AwaitNextFinalReply(std::chrono::milliseconds limit) { nextFinalReply_ = limit; }

  // Closes the control connection without a goodbye, so that ending the session never waits
  // for a server that is known not to answer.
  void Abandon() {
    if (_pControlSocket) _pControlSocket->close();
  }

 private:
  // ABOR while the data still flows, then the data connection closed. The server answers twice:
  // for the transfer (426, or 226 when it had ended) and for the ABOR; both are read, so that
  // the control connection stays in step.
  void Abort(StreamSocket& data) {
    _pControlSocket->sendMessage("ABOR");
    data.close();
    std::string reply;
    FinishTransfer(reply, timeout_);
    FinishTransfer(reply, timeout_);
  }

  int FinishTransfer(std::string& reply, std::chrono::milliseconds limit) {
    control_.ExpectReply(limit);
    return _pControlSocket->receiveStatusMessage(reply);
  }

  // A reply of one line, or of several from "211-" to the line that begins "211 ".
  std::vector<std::string> ReadStatusReply() {
    std::vector<std::string> lines;
    std::size_t kept = 0;
    std::string line;
    ReadReplyLine(line, kept);
    const std::string code = line.substr(0, std::min<std::size_t>(3, line.size()));
    const bool positive = line.size() >= 3 && line[0] == '2';
    bool more = line.size() > 3 && line[3] == '-';
    lines.push_back(line);
    while (more) {
      ReadReplyLine(line, kept);
      more = !(line.size() >= 4 && line.compare(0, 3, code) == 0 && line[3] == ' ');
      if (kept <= kMaxStatusBytes) lines.push_back(line);
    }
    if (!positive || kept > kMaxStatusBytes) return {};
    return lines;
  }

  // One line without its line end; only its first bytes are kept once the reply has passed
  // its limit, enough to tell its end.
  void ReadReplyLine(std::string& line, std::size_t& kept) {
    line.clear();
    for (int c; (c = _pControlSocket->get()) != '\n';) {
      if (c < 0) throw Poco::Net::ConnectionAbortedException("The server closed the connection");
      ++kept;
      if (kept <= kMaxStatusBytes || line.size() < 4) line += static_cast<char>(c);
    }
    ++kept;
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }

  TControlSocketImpl& control_;
  std::chrono::milliseconds timeout_;
  std::chrono::milliseconds nextFinalReply_ = timeout_;
};

TPocoFtpClient::TPocoFtpClient(std::chrono::milliseconds timeout) : timeout_(timeout) {}

TPocoFtpClient::~TPocoFtpClient() {
  Disconnect();
}

template <class Setting>
void TPocoFtpClient::Change(Setting& setting, const Setting& value) {
  if (setting == value) return;
  Disconnect();
  setting = value;
}

void TPocoFtpClient::SetServerName(const std::string& serverName) {
  Change(serverName_, serverName);
}
void TPocoFtpClient::SetUserName(const std::string& userName) {
  Change(userName_, userName);
}
void TPocoFtpClient::SetPassword(const std::string& password) {
  Change(password_, password);
}
void TPocoFtpClient::SetServerPort(int port) {
  Change(port_, port);
}

void TPocoFtpClient::Connect() {
  if (session_) return;
  lastError_.clear();
  listedSizes_.Forget();
  if (port_ < 1 || port_ > 65535) {
    lastError_ = "The port number " + std::to_string(port_) + " is not valid";
    return;
  }
  try {
    auto* control = new TControlSocketImpl(timeout_);
    StreamSocket socket(control);
    socket.connect(Poco::Net::SocketAddress(serverName_, static_cast<Poco::UInt16>(port_)),
                   AsTimespan(timeout_));
    socket.setSendTimeout(AsTimespan(timeout_));
    socket.setNoDelay(true);
    control->ExpectReply();
    auto session = std::make_unique<TSession>(socket, *control, timeout_);
    session->ReadGreeting();
    session->login(userName_, password_);
    session_ = std::move(session);
  } catch (...) {
    NoteFailure();
  }
}

bool TPocoFtpClient::Connected() const {
  return session_ != nullptr;
}

void TPocoFtpClient::Disconnect() {
  listedSizes_.Forget();
  if (!session_) return;
  try {
    session_->close();
  } catch (...) {
  }
  session_.reset();
}

TPocoFtpClient::TSession& TPocoFtpClient::Session() {
  if (!session_) throw EFtpError("Not connected to the FTP server");
  return *session_;
}

int TPocoFtpClient::Command(const std::string& command, const std::string& argument,
                            std::string& reply) {
  TSession& session = Session();
  return argument.empty() ? session.sendCommand(command, reply)
                          : session.sendCommand(command, argument, reply);
}

bool TPocoFtpClient::Completes(const std::string& command, const std::string& argument) {
  lastError_.clear();
  if (!Sendable(argument)) return false;
  std::string reply;
  const int status = Command(command, argument, reply);
  if (status / 100 == 2) return true;
  Refused(reply);
  return false;
}

bool TPocoFtpClient::SendCommand(const std::string& command) {
  lastError_.clear();
  listedSizes_.Forget();
  if (!session_ || !Sendable(command)) return false;
  try {
    std::string reply;
    const int status = Command(command, "", reply);
    if (status / 100 == 2 || status / 100 == 3) return true;
    Refused(reply);
  } catch (...) {
    NoteFailure();
  }
  return false;
}

bool TPocoFtpClient::SetCurrentDirectory(const std::string& ftpPath) {
  listedSizes_.SetCurrentFolder("");
  if (!session_) return false;
  try {
    if (!Completes("CWD", ftpPath)) return false;
    listedSizes_.SetCurrentFolder(ftpPath);
    return true;
  } catch (...) {
    NoteFailure();
    return false;
  }
}

std::string TPocoFtpClient::GetCurrentDirectory() {
  lastError_.clear();
  try {
    std::string reply;
    if (Command("PWD", "", reply) == 257) return Session().FolderIn(reply);
    Refused(reply);
  } catch (...) {
    RaiseFailure();
  }
  throw EFtpError(lastError_);
}

// The listing is read line by line as it arrives, so that a long one is never held whole as
// text beside what is made of it; one over the limit is refused, and the cause says so.
std::vector<std::string> TPocoFtpClient::ListCurrentDirectory() {
  lastError_.clear();
  bool tooLong = false;
  try {
    TListingReader reader;
    std::size_t received = 0;
    Session().Transfer("LIST", "", [&](StreamSocket& data) {
      std::vector<char> block(64 * 1024);
      for (int n; (n = data.receiveBytes(block.data(), static_cast<int>(block.size()))) > 0;) {
        received += static_cast<std::size_t>(n);
        tooLong = received > kMaxListingBytes;
        if (tooLong) throw EFtpError("The folder listing is too long");
        reader.Feed(std::string_view(block.data(), static_cast<std::size_t>(n)));
      }
    });
    reader.Finish();
    listedSizes_.Listed(reader.TakeSizes());
    return reader.TakeLines();
  } catch (const ENoFilesFound&) {
    listedSizes_.Listed(TFileSizes());
    return {};
  } catch (...) {
    const std::string folder = listedSizes_.CurrentFolder();
    NoteFailure();
    // The link may have been dropped on the way out, but the listing's length is the cause.
    if (tooLong)
      linkFailure_ =
          "The folder listing of \"" + folder + "\" is over 16 MiB - Stowmaster cannot read it";
    throw EFtpError(lastError_);
  }
}

bool TPocoFtpClient::CreateDirectory(const std::string& name) {
  listedSizes_.Forget();
  if (!session_) return false;
  try {
    return Completes("MKD", name);
  } catch (...) {
    NoteFailure();
    return false;
  }
}

bool TPocoFtpClient::DeleteFile(const std::string& name) {
  listedSizes_.Forget();
  try {
    return Completes("DELE", name);
  } catch (...) {
    RaiseFailure();
  }
}

bool TPocoFtpClient::RemoveDirectory(const std::string& name) {
  listedSizes_.Forget();
  try {
    return Completes("RMD", name);
  } catch (...) {
    RaiseFailure();
  }
}

bool TPocoFtpClient::PutFile(const std::string& localPath, const std::string& remotePath) {
  lastError_.clear();
  listedSizes_.Forget();
  try {
    TSession& session = Session();
    if (!Sendable(remotePath)) return false;
    std::error_code error;
    std::ifstream in;
    if (std::filesystem::is_regular_file(localPath, error)) in.open(localPath, std::ios::binary);
    if (!in.is_open()) throw EFtpError("Cannot read the local file \"" + localPath + "\"");
    session.Transfer("STOR", remotePath, [&in, &localPath](StreamSocket& data) {
      std::vector<char> block(kBlockSize);
      while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        StopWhenEnding();
        data.sendBytes(block.data(), static_cast<int>(in.gcount()), MSG_NOSIGNAL);
      }
      if (in.bad()) throw EFtpError("Cannot read the local file \"" + localPath + "\"");
    });
    return true;
  } catch (...) {
    NoteFailure();
    return false;
  }
}

bool TPocoFtpClient::PutFileAwaitingReply(const std::string& localPath,
                                          const std::string& remotePath,
                                          std::chrono::milliseconds finalReply) {
  if (session_) session_->AwaitNextFinalReply(finalReply);
  const bool put = PutFile(localPath, remotePath);
  if (session_) session_->AwaitNextFinalReply(timeout_);
  return put;
}

bool TPocoFtpClient::GetFile(const std::string& remotePath, const std::string& localPath) {
  lastError_.clear();
  try {
    TSession& session = Session();
    if (!Sendable(remotePath)) throw EFtpError(lastError_);
    const std::optional<std::uint64_t> announced = AnnouncedSize(remotePath);
    TDownloadWriter out(localPath);
    std::uint64_t arrived = 0;
    session.Transfer("RETR", remotePath, [&out, &arrived](StreamSocket& data) {
      std::vector<char> block(kBlockSize);
      for (int n; (n = data.receiveBytes(block.data(), static_cast<int>(block.size()))) > 0;) {
        StopWhenEnding();
        out.Write(block.data(), static_cast<std::size_t>(n));
        arrived += static_cast<std::uint64_t>(n);
      }
    });
    // A server may end a cut transfer with a success reply; the size tells.
    if (announced && arrived != *announced)
      throw ERefusedData("The FTP server announced " + std::to_string(*announced) +
                         " bytes and sent " + std::to_string(arrived));
    out.Commit();
    return true;
  } catch (const ERefusedData&) {
    NoteFailure();
    return false;
  } catch (...) {
    RaiseFailure();
  }
}

bool TPocoFtpClient::AwaitSessionEnd(std::chrono::milliseconds limit) {
  if (!session_) return true;
  if (!session_->ServerClosedWithin(limit)) return false;
  session_->Abandon();
  session_.reset();
  listedSizes_.Forget();
  return true;
}

std::vector<std::string> TPocoFtpClient::ServerStatus() {
  lastError_.clear();
  if (!session_) return {};
  try {
    return session_->StatusLines();
  } catch (...) {
    NoteFailure();
    return {};
  }
}

std::optional<std::uint64_t> TPocoFtpClient::AnnouncedSize(const std::string& remotePath) {
  if (const auto listed = listedSizes_.Of(remotePath)) return listed;
  std::string reply;
  if (Command("SIZE", remotePath, reply) != 213) return std::nullopt;
  return SizeInReply(reply);
}

bool TPocoFtpClient::Sendable(const std::string& text) {
  if (!HoldsLineBreak(text)) return true;
  lastError_ = "A line break cannot be sent to the FTP server";
  return false;
}

void TPocoFtpClient::Refused(const std::string& reply) {
  lastError_ = WithoutPassword(ReplyText(reply));
  if (lastError_.empty()) lastError_ = "The FTP server refused the command";
  NoteCause(std::atoi(reply.c_str()), lastError_);
}

void TPocoFtpClient::NoteCause(int status, const std::string& reply) {
  const bool denied = reply.find("denied") != std::string::npos ||
                      reply.find("ermission") != std::string::npos ||
                      reply.find("rivilege") != std::string::npos;
  if (status == 421) {
    LoseConnection();
  } else if (status == 452 || status == 552) {
    linkFailure_ = "The receiver's disk is full: " + reply;
  } else if (status == 530 || status == 532 || (status / 100 == 5 && denied)) {
    linkFailure_ = "Access was denied by the FTP server: " + reply;
  }
}

void TPocoFtpClient::LoseConnection() {
  if (!session_) return;
  session_->Abandon();
  session_.reset();
  listedSizes_.Forget();
  linkFailure_ = "The connection to the FTP server was lost: " + lastError_;
}

std::string TPocoFtpClient::TakeLinkFailure() {
  return std::exchange(linkFailure_, {});
}

void TPocoFtpClient::NoteFailure() {
  bool connectionLost = true;
  try {
    throw;
  } catch (const Poco::Net::FTPException& e) {
    // With a status, the server answered and the connection is still in step.
    connectionLost = e.code() == 0;
    lastError_ = WithoutPassword(e.message());
    if (!connectionLost) NoteCause(e.code(), lastError_);
  } catch (const Poco::TimeoutException&) {
    lastError_ = "The FTP server did not answer within " + DescribeTime(timeout_);
  } catch (const Poco::Exception& e) {
    lastError_ = e.displayText();
  } catch (const EFtpError& e) {
    connectionLost = false;
    lastError_ = e.what();
  } catch (const std::exception& e) {
    lastError_ = e.what();
  }
  lastError_ = WithoutPassword(lastError_);
  if (connectionLost) LoseConnection();
}

void TPocoFtpClient::RaiseFailure() {
  NoteFailure();
  throw EFtpError(lastError_);
}

std::string TPocoFtpClient::WithoutPassword(std::string text) const {
  if (password_.empty()) return text;
  for (std::size_t at = text.find(password_); at != std::string::npos;
       at = text.find(password_, at))
    text.replace(at, password_.size(), "********");
  return text;
}
