// Directory search over listings a receiver might send.
#include <gtest/gtest.h>

#include <set>

#include "UsbTestSupport.h"
#include "toolkit/Clock.h"
#include "usb/FatTime.h"

namespace {

using TEntry = TScriptedReceiver::TEntry;

class UsbSearchTest : public TScriptedReceiverTest {
 protected:
  // Every name FindFirst and FindNext give for the path, the listing being entries.
  std::vector<std::string> Names(const std::vector<TEntry>& entries, const std::string& path,
                                 uint32_t attr) {
    // The listing is queued before the first call because FindFirst sends the request and reads
    // the scripted reply at once. A nonzero code of whatever kind ends the loop, so a failed
    // search shows up here as a short or empty list.
    script.QueueListing(entries);
    std::vector<std::string> names;
    TTopfieldSearchRec rec;
    for (uint32_t r = receiver->FindFirst(path, attr, rec); r == 0; r = receiver->FindNext(rec))
      names.push_back(rec.Name);
    receiver->FindClose(rec);
    return names;
  }
};

// A path ending in a backslash leaves no name to match. The code is 2, the Windows value for file
// not found, and nothing is sent, so no listing has to be queued here.
TEST_F(UsbSearchTest, PathsWithoutANamePartFindNothingWithoutAsking) {
  for (const char* path : {"#:\\", "\\", "#:\\ProgramFiles\\"}) {
    TTopfieldSearchRec rec;
    EXPECT_EQ(receiver->FindFirst(path, 63, rec), 2u) << path;
  }
  EXPECT_TRUE(script.sent.empty());
}

// The request carries the parent's path without the "#:" prefix, here a lone backslash, and the
// folder's own name is then picked from the two entries. FindClose drops the handle and sets
// ExcludeAttr to -1.
TEST_F(UsbSearchTest, AFolderIsLookedUpInItsParentsListing) {
  script.QueueListing({{"ProgramFiles", 1}, {"DataFiles", 1}});
  TTopfieldSearchRec rec;
  ASSERT_EQ(receiver->FindFirst("#:\\ProgramFiles", 63, rec), 0u);
  EXPECT_EQ(PayloadText(script.sent.at(0).Payload), "\\");
  EXPECT_EQ(rec.Name, "ProgramFiles");
  EXPECT_EQ(rec.Attr, 0x10);
  receiver->FindClose(rec);
  EXPECT_FALSE(rec.FindHandle);
  EXPECT_EQ(rec.ExcludeAttr, -1);
}

TEST_F(UsbSearchTest, AttributesSelectTheKindsOfEntry) {
  const std::vector<TEntry> listing{
      {"..", 1, 0x02},    {"Sub", 1},     {"A.tap"},          {"H.tap", 2, 0x02},
      {"S.tap", 2, 0x04}, {"V", 2, 0x08}, {"R.tap", 2, 0x01}, {"X.tap", 2, 0x20},
  };
  struct Case {
    uint32_t attr;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases{
      {0, {"A.tap", "R.tap", "X.tap"}},
      {0x10, {"..", "Sub", "A.tap", "R.tap", "X.tap"}},
      {0x02, {"A.tap", "H.tap", "R.tap", "X.tap"}},
      {63, {"..", "Sub", "A.tap", "H.tap", "S.tap", "V", "R.tap", "X.tap"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Names(listing, "\\ProgramFiles\\*.*", c.attr), c.names) << "attr " << c.attr;
  // With 63 all six attribute bits are set, so here the name pattern alone drops "..", "Sub" and
  // "V".
  EXPECT_EQ(Names(listing, "\\ProgramFiles\\*.tap", 63),
            (std::vector<std::string>{"A.tap", "H.tap", "S.tap", "R.tap", "X.tap"}));
}

TEST_F(UsbSearchTest, DotDotIsAFolderOfNowWithNoSize) {
  // The clock is fixed so the expected time is exact; tm_mon counts from 0, so 2 is March.
  SetWallClock([] {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 8;
    t.tm_min = 15;
    t.tm_sec = 30;
    return t;
  });
  // An hour of 99 would raise if it were converted, so this entry also shows that the time,
  // attributes and size sent for ".." are not used.
  script.QueueListing({{"..", 1, 0x07, 1, 99, 99, 99, 1234}});
  TTopfieldSearchRec rec;
  ASSERT_EQ(receiver->FindFirst("\\ProgramFiles\\*.*", 63, rec), 0u);
  EXPECT_EQ(rec.Attr, 0x10);
  EXPECT_EQ(rec.Size, 0);
  EXPECT_EQ(rec.WeekDay, 1);
  EXPECT_EQ(rec.Time, PackFatTime(2024, 3, 5, 8, 15, 30));
  receiver->FindClose(rec);
}

// Day 60369 is a Modified Julian Date, 2024-02-29, and weekdays count from Sunday as 1, so
// Thursday is 5. The size needs more than 32 bits, which would expose a cut to the low half.
TEST_F(UsbSearchTest, FillsTheRecordFromTheEntry) {
  script.QueueListing({{"Big.rec", 2, 0x20, 60369, 23, 59, 58, 0x123456789ULL}});
  TTopfieldSearchRec rec;
  ASSERT_EQ(receiver->FindFirst("\\DataFiles\\Big.rec", 63, rec), 0u);
  EXPECT_EQ(rec.Size, 0x123456789LL);
  EXPECT_EQ(rec.Attr, 0x20);
  EXPECT_EQ(rec.WeekDay, 5) << "2024-02-29 is a Thursday";
  EXPECT_EQ(rec.Time, PackFatTime(2024, 2, 29, 23, 59, 58));
  EXPECT_EQ(receiver->FindNext(rec), 2u);
  EXPECT_EQ(receiver->FindNext(rec), 2u) << "after the last match";
  EXPECT_EQ(rec.Name, "Big.rec") << "left as it was";
  receiver->FindClose(rec);
}

TEST_F(UsbSearchTest, NamesStopAtNulOrAt94BytesAndKeepEightBitBytes) {
  // The scripted entry has room for 96 name bytes, so the 95 sent here arrive whole and the cut to
  // 94 happens in the search. The explicit length of 9 keeps the bytes after the NUL in the test
  // string.
  const std::string long95(95, 'n');
  const std::string withNul("Sh\0rt.tap", 9);
  const std::string eightBit = "Caf\xE9\\x.tap";
  EXPECT_EQ(Names({{long95}, {withNul}, {eightBit}}, "\\*", 63),
            (std::vector<std::string>{std::string(94, 'n'), "Sh", eightBit}));
}

// A later request must name the entry as the receiver has it (a recording begins with 0x05);
// only messages and the log show control bytes as tokens.
TEST_F(UsbSearchTest, ControlBytesInANameAreKeptByteForByte) {
  EXPECT_EQ(Names({{"evil\nAbout to process line: x"}, {"\x05red\x1b[31m.rec"}}, "\\*", 63),
            (std::vector<std::string>{"evil\nAbout to process line: x", "\x05red\x1b[31m.rec"}));
}

TEST_F(UsbSearchTest, AnImpossibleEntryTimeRaisesAndNoDateGivesZero) {
  // Hour 24 is one past the last valid hour, and the error leaves FindFirst as an exception, not
  // as a code. The record is closed all the same before it is used again.
  script.QueueListing({{"Bad.tap", 2, 0, 60369, 24, 0, 0}});
  TTopfieldSearchRec rec;
  EXPECT_THROW(receiver->FindFirst("\\ProgramFiles\\Bad.tap", 63, rec), EConvertError);
  receiver->FindClose(rec);

  // A date of 0xFFFF with 0xFF in the time fields counts as undated and gives 0, though 0xFF would
  // be out of range as an hour.
  script.QueueListing({{"Undated.tap", 2, 0, 0xFFFF, 0xFF, 0xFF, 0xFF}});
  ASSERT_EQ(receiver->FindFirst("\\ProgramFiles\\Undated.tap", 63, rec), 0u);
  EXPECT_EQ(rec.Time, 0);
  receiver->FindClose(rec);
}

// The record is reset even when the search cannot start, so a caller never sees the name of an
// earlier match.
TEST_F(UsbSearchTest, NotConnectedGivesItsCodeAndAClearedRecord) {
  auto absent = script.MakeReceiver(false);
  TTopfieldSearchRec rec;
  rec.Name = "stale";
  EXPECT_EQ(absent->FindFirst("\\ProgramFiles\\*.tap", 0, rec), 0xFFFFFFu);
  EXPECT_EQ(rec.Name, "");
  EXPECT_FALSE(rec.FindHandle);
  EXPECT_TRUE(script.sent.empty());
}

TEST_F(UsbSearchTest, EachSearchAsksForAFreshListing) {
  script.QueueListing({{"A.tap"}});
  script.QueueListing({{"B.tap"}});
  // Both searches are open at once on the same path. Each takes its own queued listing, so the
  // second neither reuses the first one's entries nor disturbs its record.
  TTopfieldSearchRec first, second;
  ASSERT_EQ(receiver->FindFirst("\\P\\*.tap", 0, first), 0u);
  ASSERT_EQ(receiver->FindFirst("\\P\\*.tap", 0, second), 0u);
  EXPECT_EQ(first.Name, "A.tap");
  EXPECT_EQ(second.Name, "B.tap");
  receiver->FindClose(first);
  receiver->FindClose(second);
}

}  // namespace
