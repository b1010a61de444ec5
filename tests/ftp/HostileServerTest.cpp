#include <gtest/gtest.h>

#include <chrono>

#include "FtpTestServer.h"
#include "ScratchFolder.h"
#include "ftp/FtpError.h"
#include "ftp/PocoFtpClient.h"
#include "ftp/ToppyFTP.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// The client's own time limit, kept short because several tests have to sit it out.
constexpr milliseconds kTimeout{300};
// Generous: a wait that ignored the time limit would take Poco's 30 s or forever.
constexpr milliseconds kBound{10000};

class HostileServerTest : public ::testing::Test {
 protected:
  // Must come before Open, which reads the port from server_. It does not log in, since in some
  // modes the login itself has to fail.
  void Start(const std::string& mode, const std::filesystem::path& listing = {}) {
    server_ =
        std::make_unique<TFtpTestServer>(TFtpTestServer::TOptions{mode, root_.Path(), listing});
  }
  bool Open() {
    return toppy_.OpenComms("127.0.0.1", TFtpTestServer::kUser, TFtpTestServer::kPassword,
                            server_->Port());
  }

  // The order matters: toppy_ refers to client_, and as members are destroyed in reverse, the
  // server stops before the folder it serves goes away.
  ScratchFolder root_;
  ScratchFolder local_;
  std::unique_ptr<TFtpTestServer> server_;
  TPocoFtpClient client_{kTimeout};
  TToppyFTP toppy_{client_};
};

struct TOpenCase {
  const char* Mode;
  const char* ErrorPart;  // what the reason says
};

TEST_F(HostileServerTest, AServerThatFailsTheGreetingIsNoConnection) {
  const TOpenCase cases[] = {
      {"silent", "did not answer"},       {"cut_greeting", "closed"},
      {"multiline_eof", "closed"},        {"endless_greeting", "too long"},
      {"full_backlog", "did not answer"},
  };
  // client_ is shared by all rounds, so the text looked for also shows that LastError speaks of
  // the latest attempt.
  for (const auto& [mode, errorPart] : cases) {
    Start(mode);
    const auto start = Clock::now();
    EXPECT_FALSE(Open()) << mode;
    EXPECT_LT(Clock::now() - start, kBound) << mode;
    EXPECT_NE(client_.LastError().find(errorPart), std::string::npos)
        << mode << ": " << client_.LastError();
    server_.reset();
  }
}

TEST_F(HostileServerTest, NoServerAtAllIsNoConnection) {
  Start("normal");
  // Read before the server stops; afterwards nothing should listen on that port.
  const int port = server_->Port();
  server_.reset();
  EXPECT_FALSE(toppy_.OpenComms("127.0.0.1", "u", "p", port));
  EXPECT_FALSE(client_.LastError().empty());
  // Above 65535, so no port at all. Cut to 16 bits it would become 4464; it has to fail instead.
  EXPECT_FALSE(toppy_.OpenComms("127.0.0.1", "u", "p", 70000));
}

TEST_F(HostileServerTest, ADataConnectionThatNeverOpensFailsTheListingAndTheDownload) {
  for (const char* mode : {"no_data", "stall_data"}) {
    Start(mode);
    root_.Write("ProgramFiles/x.tap", "x");
    ASSERT_TRUE(Open()) << mode << ": " << client_.LastError();
    const auto start = Clock::now();
    EXPECT_THROW(toppy_.FileExists("#:\\ProgramFiles\\x.tap"), EFtpError) << mode;
    EXPECT_LT(Clock::now() - start, kBound) << mode;
    // The connection is out of step now; it is dropped rather than trusted.
    EXPECT_FALSE(client_.Connected()) << mode;
    ASSERT_TRUE(Open()) << mode;
    EXPECT_THROW(toppy_.CopyFile("#:\\ProgramFiles\\x.tap", (local_.Path() / "x.tap").string()),
                 EFtpError)
        << mode;
    server_.reset();
  }
}

TEST_F(HostileServerTest, AServerThatStopsAnsweringAfterTheLoginEndsTheConnection) {
  Start("stall_after_login");
  ASSERT_TRUE(Open()) << client_.LastError();
  const auto start = Clock::now();
  // Here the lost connection shows as a plain false, unlike FileExists in the tests around this
  // one, which raises.
  EXPECT_FALSE(toppy_.DirectoryExists("#:\\ProgramFiles"));
  EXPECT_FALSE(client_.Connected());
  EXPECT_FALSE(toppy_.KeepConnectionAlive());  // at once, without another wait
  EXPECT_LT(Clock::now() - start, kBound);
}

TEST_F(HostileServerTest, AReplyCutShortRaisesFromTheFolderQuery) {
  Start("cut_pwd");
  root_.Write("ProgramFiles/x.tap", "x");
  ASSERT_TRUE(Open()) << client_.LastError();
  EXPECT_THROW(toppy_.FileExists("#:\\ProgramFiles\\x.tap"), EFtpError);
  EXPECT_FALSE(client_.Connected());
}

std::size_t FilesIn(const std::filesystem::path& folder) {
  // The default-constructed iterator is the end. Counts the direct entries of the folder,
  // subfolders included.
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

struct TShortCase {
  const char* Mode;
  bool ListedFirst;  // the existence test's listing came before the download
  bool Accepted;     // nothing announced the size
};

// A server that sends half the file and reports success: the size it announced, in the listing
// or in answer to SIZE, gives it away.
TEST_F(HostileServerTest, AShortDownloadIsRefusedWhereTheSizeIsKnown) {
  const TShortCase cases[] = {
      {"short_retr", true, false},
      {"short_retr", false, false},
      {"short_retr_no_size", true, false},
      {"short_retr_no_size", false, true},
  };
  const std::string content(10000, 'r');
  for (const auto& [mode, listedFirst, accepted] : cases) {
    SCOPED_TRACE(std::string(mode) + (listedFirst ? " listed" : " not listed"));
    root_.Write("ProgramFiles/Big.tap", content);
    local_.Write("Big.tap", "good");
    Start(mode);
    ASSERT_TRUE(Open()) << client_.LastError();
    ASSERT_TRUE(client_.SetCurrentDirectory("/ProgramFiles"));
    if (listedFirst) {
      ASSERT_TRUE(toppy_.FileExists("#:\\ProgramFiles\\Big.tap"));
    }
    EXPECT_EQ(client_.GetFile("/ProgramFiles/Big.tap", (local_.Path() / "Big.tap").string()),
              accepted);
    // The client writes into the file it is handed; only its caller puts that in place.
    if (accepted) {
      EXPECT_EQ(local_.Read("Big.tap"), content.substr(0, 5000));
    }
    EXPECT_EQ(FilesIn(local_.Path()), 1u) << "no file but the handed one";
    if (!accepted) {
      EXPECT_NE(client_.LastError().find("10000"), std::string::npos) << client_.LastError();
    }
    EXPECT_TRUE(client_.SetCurrentDirectory("/")) << "the connection stays in step";
    server_.reset();
  }
}

// Data connections that do not come from the server's address feed nothing in and take nothing
// out; the control connection stays in use.
TEST_F(HostileServerTest, DataConnectionsFromAnotherAddressAreRefused) {
  Start("foreign_data");
  root_.Write("ProgramFiles/Big.tap", "from 127.0.0.2");
  local_.Write("Big.tap", "good");
  const auto upload = local_.Write("Up.tap", "the user's data");
  ASSERT_TRUE(Open()) << client_.LastError();
  ASSERT_TRUE(client_.SetCurrentDirectory("/ProgramFiles"));

  EXPECT_THROW(client_.ListCurrentDirectory(), EFtpError);
  EXPECT_NE(client_.LastError().find("127.0.0.2"), std::string::npos) << client_.LastError();
  EXPECT_FALSE(client_.GetFile("/ProgramFiles/Big.tap", (local_.Path() / "Big.tap").string()));
  EXPECT_EQ(local_.Read("Big.tap"), "") << "nothing of the foreign data is written";
  EXPECT_FALSE(client_.PutFile(upload.string(), "/ProgramFiles/Up.tap"));
  EXPECT_NE(root_.Read("ProgramFiles/Up.tap"), "the user's data");
  EXPECT_EQ(FilesIn(local_.Path()), 2u) << "no file but the handed one and the upload's";
  EXPECT_TRUE(client_.Connected());
  EXPECT_TRUE(client_.SetCurrentDirectory("/"));
}

// "550 No files found." is how the receivers' own server answers a folder with no entry: an empty
// listing. Every other refusal of a listing stays a failure, so that a broken listing is never
// taken for an empty folder.
TEST_F(HostileServerTest, OnlyNoFilesFoundIsAnEmptyListing) {
  const std::pair<const char*, bool> cases[] = {
      {"No files found.", true},  {"   No files found.  ", true}, {"No files found", false},
      {"no files found.", false}, {"No files found. Or", false},  {"No such directory.", false},
  };
  for (const auto& [text, empty] : cases) {
    SCOPED_TRACE(text);
    Start("list_refusal", local_.Write("refusal.txt", text));
    ASSERT_TRUE(Open()) << client_.LastError();
    ASSERT_TRUE(client_.SetCurrentDirectory("/"));
    if (empty) {
      EXPECT_EQ(client_.ListCurrentDirectory(), std::vector<std::string>{});
    } else {
      EXPECT_THROW(client_.ListCurrentDirectory(), EFtpError);
    }
    EXPECT_TRUE(client_.Connected()) << "the session goes on";
    EXPECT_TRUE(client_.SetCurrentDirectory("/"));
    toppy_.CloseComms();
    server_.reset();
  }
}

TEST_F(HostileServerTest, OddListingsNeverBreakTheLink) {
  std::string listing =
      "drwxr-xr-x 2 u g 4096 Jan 1 12:00 ProgramFiles\r\n"
      "-rw-r--r-- 1 u g 10 Jan 1 12:00 ../../escape.tap\r\n"
      "-rw-r--r-- 1 u g 10 Jan 1 12:00 ..\\..\\escape.tap\r\n"
      "-rw-r--r-- 1 u g 10 Jan 1 12:00 fine.tap\r\n"
      "01-31-20  10:15AM                  10 dos.tap\r\n"
      "\r\n\r\n";
  // 37 is odd, so the 2000 bytes run through every byte value several times, line breaks among
  // them. The overlong line after them tests length instead of content.
  for (int i = 0; i < 2000; ++i) listing += static_cast<char>((i * 37) % 256);
  listing += std::string(100000, 'x') + "\n";
  const auto file = local_.Write("listing.txt", listing);
  Start("listing", file);
  // Creates the folder itself, so that it exists on the server as well as in the scripted listing.
  root_.Write("ProgramFiles/.keep", "");
  ASSERT_TRUE(Open()) << client_.LastError();
  EXPECT_TRUE(toppy_.DirectoryExists("#:\\ProgramFiles"));
  // Both escape.tap names match the pattern too, but hold separators, so they must not appear. The
  // DOS line counts like the Unix one, and the result is sorted.
  EXPECT_EQ(toppy_.MatchingFiles("#:\\*.tap"), (std::vector<std::string>{"dos.tap", "fine.tap"}));
  EXPECT_TRUE(client_.Connected());
}

}  // namespace
