/*
 * Checks the reading of FTP listings at three levels: one line into an entry, a whole listing into
 * sorted "D: " and "F: " lines or a map of file sizes, and the same results from a reader fed in
 * blocks. The inputs are literal or computed text, so no server is involved. The reader is used in
 * a fixed order: Feed for each block, Finish once, then TakeLines and TakeSizes. Lines that name
 * no entry are expected to be left out rather than to raise an error.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ftp/FtpListing.h"

namespace {

struct TLineCase {
  const char* Line;
  const char* Name;  // nullptr: the line names no entry
  bool IsFolder;
};

TEST(FtpListing, ReadsUnixAndDosLinesOfEveryShape) {
  // The array size must match the rows: with fewer, the rest would be zeroed and hand a null Line
  // to the parser. The name begins one blank after the first full date, so a second blank or
  // another date belongs to it, as in "Jan 2 12:00 odd"; an owner called Jan does not start a
  // date.
  static constexpr std::array<TLineCase, 24> kCases{{
      // Unix style, as vsftpd, proftpd, pyftpdlib and busybox write it
      {"drwxr-xr-x   2 root     root         4096 Jan  1 12:00 ProgramFiles", "ProgramFiles", true},
      {"-rw-r--r--   1 root     root       123456 Dec 31  2019 Example.tap", "Example.tap", false},
      {"-rw-r--r-- 1 owner 42 Mar 3 09:15 NoGroup.ini", "NoGroup.ini", false},
      {"-rw-r--r-- 1 0 0 7 Feb 29 2020 name with  two  spaces", "name with  two  spaces", false},
      {"-rw-r--r-- 1 u g 7 Feb 2 2020  leading blank", " leading blank", false},
      {"lrwxrwxrwx 1 u g 11 Jan 1 12:00 current -> ProgramFiles", "current", false},
      {"drwxr-xr-x+ 3 u g 4096 Jan 1 12:00 WithAcl", "WithAcl", true},
      {"crw-rw---- 1 root tty 4, 64 Jan 1 12:00 ttyS0", "ttyS0", false},
      {"drwxr-xr-x 2 u g 4096 2021-07-04 08:30 IsoDate", "IsoDate", true},
      {"-rw-r--r-- 1 Jan Feb 10 Mar 4 11:11 OwnerNamedJan", "OwnerNamedJan", false},
      {"-rw-r--r-- 1 u g 10 Jan 1 12:00 Jan 2 12:00 odd", "Jan 2 12:00 odd", false},
      {"-rw-r--r-- 1 u g 10 Jan 1 12:00 crlf.txt\r", "crlf.txt", false},
      // DOS style, as IIS and many routers write it
      {"01-31-20  10:15AM       <DIR>          Program Files", "Program Files", true},
      {"12-01-2021  09:00PM                 1234 Settings.ini", "Settings.ini", false},
      {"07-04-21  18:30       <dir>          lower", "lower", true},
      // lines that name no entry
      {"total 24", nullptr, false},
      {"", nullptr, false},
      {"drwxr-xr-x 2 u g 4096 Jan 1 12:00", nullptr, false},
      {"drwxr-xr-x 2 u g 4096 Jan 1 12:00 ", nullptr, false},
      {"-rw-r--r-- 1 u g 10 Jan 1 12:00 a/b", nullptr, false},
      {"-rw-r--r-- 1 u g notasize Jan 1 12:00 x", nullptr, false},
      {"01-31-20  10:15AM       <LINK>         x", nullptr, false},
      {"01-31-20  10:15AM       <DIR>          ", nullptr, false},
      {"\xff\xfe garbage \x01\x02", nullptr, false},
  }};
  for (const auto& [line, name, isFolder] : kCases) {
    const auto entry = ParseListingLine(line);
    if (name == nullptr) {
      EXPECT_FALSE(entry.has_value()) << "line: " << line;
      continue;
    }
    ASSERT_TRUE(entry.has_value()) << "line: " << line;
    EXPECT_EQ(entry->Name, name) << "line: " << line;
    EXPECT_EQ(entry->IsFolder, isFolder) << "line: " << line;
  }
}

TEST(FtpListing, TurnsAListingIntoSortedLinesWithoutDotFolders) {
  const std::string listing =
      "total 5\r\n"
      "drwxr-xr-x 2 u g 4096 Jan 1 12:00 .\r\n"
      "drwxr-xr-x 2 u g 4096 Jan 1 12:00 ..\r\n"
      "drwxr-xr-x 2 u g 4096 Jan 1 12:00 .hidden\r\n"
      "-rw-r--r-- 1 u g 1 Jan 1 12:00 .profile\r\n"
      "-rw-r--r-- 1 u g 1 Jan 1 12:00 beta.tap\r\n"
      "drwxr-xr-x 2 u g 4096 Jan 1 12:00 Alpha\r\n"
      "-rw-r--r-- 1 u g 1 Jan 1 12:00 alpha.ini";  // no line break after the last line
  // The order is by bytes: D before F puts folders first, and the dot (0x2E) puts .profile before
  // the letters. A folder whose name starts with a dot is dropped, .hidden as well as . and ..,
  // while a file such as .profile stays.
  const std::vector<std::string> expected = {"D: Alpha", "F: .profile", "F: alpha.ini",
                                             "F: beta.tap"};
  EXPECT_EQ(ListingLines(listing), expected);
}

// A name is kept byte for byte, as the commands that name it later must send it; one that would
// split a command line names nothing the program can use.
TEST(FtpListing, NamesKeepTheirBytesAndOnesThatWouldSplitACommandAreDropped) {
  // A CR inside the name drops the line, while 0x05 and ESC pass unchanged. A hex escape takes in
  // every hex digit after it, so \x05 ends here because N is none; a name starting with A to F
  // would need a split literal.
  const std::string listing =
      "-rw-r--r-- 1 u g 1 Jan 1 12:00 evil\rAbout to process line: x\r\n"
      "-rw-r--r-- 1 u g 1 Jan 1 12:00 \x05News.rec\r\n"
      "-rw-r--r-- 1 u g 1 Jan 1 12:00 red\x1b[31m.tap\r\n";
  EXPECT_EQ(ListingLines(listing),
            (std::vector<std::string>{"F: \x05News.rec", "F: red\x1b[31m.tap"}));
}

// Only a plain file's line tells its size; a name listed twice tells none.
TEST(FtpListing, FileSizesOfAListing) {
  // Huge.tap has a size beyond 64 bits and is left out rather than wrapped or capped. Empty.tap is
  // kept with 0, so a known size of nothing differs from an unknown one.
  const std::string listing =
      "drwxr-xr-x 2 u g 4096 Jan 1 12:00 Folder\r\n"
      "-rw-r--r-- 1 u g 123456 Jan 1 12:00 Unix.tap\r\n"
      "12-01-2021  09:00PM                 1234 Dos.ini\r\n"
      "lrwxrwxrwx 1 u g 11 Jan 1 12:00 Link.tap -> Unix.tap\r\n"
      "-rw-r--r-- 1 u g 99999999999999999999999 Jan 1 12:00 Huge.tap\r\n"
      "-rw-r--r-- 1 u g 1 Jan 1 12:00 Twice.tap\r\n"
      "-rw-r--r-- 1 u g 2 Jan 1 12:00 Twice.tap\r\n"
      "-rw-r--r-- 1 u g 0 Jan 1 12:00 Empty.tap\r\n";
  const std::map<std::string, std::uint64_t> expected = {
      {"Unix.tap", 123456}, {"Dos.ini", 1234}, {"Empty.tap", 0}};
  EXPECT_EQ(ListedFileSizes(listing), expected);
}

// A listing arrives in blocks cut anywhere, inside a line or between the CR and the LF: read
// block by block, it gives what it gives read whole.
TEST(FtpListing, ReadInBlocksCutAnywhereGivesWhatTheWholeGives) {
  const std::string listing =
      "drwxr-xr-x 2 u g 4096 Jan 1 12:00 Folder\r\n"
      "-rw-r--r-- 1 u g 123456 Jan 1 12:00 Unix.tap\r\n"
      "12-01-2021  09:00PM                 1234 Dos.ini\r\n"
      "-rw-r--r-- 1 u g 1 Jan 1 12:00 Twice.tap\r\n"
      "-rw-r--r-- 1 u g 2 Jan 1 12:00 Twice.tap\r\n"
      "-rw-r--r-- 1 u g 7 Jan 1 12:00 last";
  const std::vector<std::string> lines = {"D: Folder",    "F: Dos.ini",   "F: last",
                                          "F: Twice.tap", "F: Twice.tap", "F: Unix.tap"};
  // Both cuts may fall at the ends or together, which feeds empty blocks too. The first visits
  // every position; the second moves in steps of seven, which keeps the number of pairs down.
  for (std::size_t cut = 0; cut <= listing.size(); ++cut) {
    for (std::size_t second = cut; second <= listing.size(); second += 7) {
      TListingReader reader;
      reader.Feed(std::string_view(listing).substr(0, cut));
      reader.Feed(std::string_view(listing).substr(cut, second - cut));
      reader.Feed(std::string_view(listing).substr(second));
      // The last line has no line break, so only Finish can tell the reader that "last" is
      // complete.
      reader.Finish();
      ASSERT_EQ(reader.TakeLines(), lines) << "cut at " << cut << " and " << second;
      const TFileSizes sizes = reader.TakeSizes();
      ASSERT_EQ(sizes.Of("Unix.tap"), 123456u) << "cut at " << cut << " and " << second;
      ASSERT_EQ(sizes.Of("Dos.ini"), 1234u);
      ASSERT_EQ(sizes.Of("last"), 7u);
      ASSERT_EQ(sizes.Of("Twice.tap"), std::nullopt);
      ASSERT_EQ(sizes.Of("Folder"), std::nullopt);
      // A prefix of a listed name must not match it.
      ASSERT_EQ(sizes.Of("Unix"), std::nullopt);
    }
  }
}

TEST(FtpListing, SurvivesBrokenInput) {
  std::string junk;
  // As 131 is odd, the products run through all 256 byte values before repeating, 16 times over in
  // 4096 bytes.
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131) % 256);
  EXPECT_NO_THROW(ListingLines(junk));
  EXPECT_TRUE(ListingLines(std::string(100000, 'd')).empty());
  EXPECT_TRUE(ListingLines(std::string(1000, '\n')).empty());
}

}  // namespace
