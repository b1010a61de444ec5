// Which entries of \DataFiles keep turbo off: a recording that may be under way.
#include "TurboRule.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using stowmaster::usb::DirEntry;
using stowmaster::usb::kEntryFile;
using stowmaster::usb::kEntryFolder;
using stowmaster::usb::RecordingMayRun;

constexpr long long kHour = 3600;

// The entry is dated secondsAgo before now, so a negative age lies ahead: -kHour gives now + 3600.
DirEntry Entry(const char* name, long long secondsAgo, std::time_t now, uint8_t type = kEntryFile) {
  DirEntry entry;
  entry.name = name;
  entry.type = type;
  stowmaster::usb::SetEntryTime(entry, static_cast<long long>(now) - secondsAgo);
  return entry;
}

TEST(TurboRuleTest, ARecordingOfTheLastDayOrWithoutADateKeepsTurboOff) {
  // One reading of the clock serves both the entries and the rule, so the ages stay exact however
  // long the test runs.
  const std::time_t now = std::time(nullptr);
  DirEntry undated;
  undated.name = "Undated.rec";
  // At 30 hours old this entry would give false, as Old.rec does; only the hour of 25 turns the
  // answer to true.
  DirEntry impossible = Entry("Impossible.rec", 30 * kHour, now);
  impossible.hour = 25;
  const struct {
    const char* what;
    DirEntry entry;
    bool mayRun;
  } cases[] = {
      {"a recording of two hours ago", Entry("News.rec", 2 * kHour, now), true},
      {"one whose extension is written in capitals", Entry("News.REC", 2 * kHour, now), true},
      {"one of 23 hours ago", Entry("Film.rec", 23 * kHour, now), true},
      {"one dated an hour ahead", Entry("Ahead.rec", -kHour, now), true},
      {"one without a date", undated, true},
      {"one whose time cannot be a time", impossible, true},
      {"a recording of 30 hours ago", Entry("Old.rec", 30 * kHour, now), false},
      {"a folder named like a recording", Entry("Sub.rec", kHour, now, kEntryFolder), false},
      {"another kind of file of today", Entry("Info.tap", kHour, now), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RecordingMayRun({c.entry}, now), c.mayRun) << c.what;
    // The recording of 48 hours ago gives false by itself, so the rule must look past it to the
    // entry behind it.
    EXPECT_EQ(RecordingMayRun({Entry("Old.rec", 48 * kHour, now), c.entry}, now), c.mayRun)
        << c.what << ", after an old recording";
  }
  EXPECT_FALSE(RecordingMayRun({}, now)) << "an empty folder";
}

}  // namespace
