// The free space in a STAT reply, as the receivers' own FTP server writes it and as it must not
// be misread.
#include <gtest/gtest.h>

#include "ftp/StatusFreeSpace.h"

namespace {

// One line of a reply with the byte count it must yield; nullopt means that no figure may be taken
// from it, which differs from a true 0.
struct TStatusCase {
  const char* Line;
  std::optional<std::uint64_t> Bytes;
};

class StatusFreeSpaceTest : public ::testing::TestWithParam<TStatusCase> {};

TEST_P(StatusFreeSpaceTest, ReadsOnlyAWholeFigure) {
  const TStatusCase& c = GetParam();
  // The case's line stands between others, so it has to be found and not just parsed.
  const std::vector<std::string> reply = {"211-Status of the server:", c.Line,
                                          "     Turbo mode is DISABLED", "211 End of status."};
  EXPECT_EQ(FreeSpaceInStatus(reply), c.Bytes) << c.Line;
}

// The kiB figure is scaled to bytes: 1234567 kiB gives 1264196608. 4294967295 is the largest
// figure accepted, and one more is refused, not wrapped or clipped. Words must match in letter
// case, and the unit must stand apart from the number.
INSTANTIATE_TEST_SUITE_P(
    Lines, StatusFreeSpaceTest,
    ::testing::Values(
        TStatusCase{"     HDD Free     1234567 kiB    1205 MiB    1 GiB", 1234567ull * 1024},
        TStatusCase{"HDD\tFree\t\t64 kiB", 64ull * 1024},
        TStatusCase{"211-     HDD Free  0 kiB", 0},
        TStatusCase{"     HDD Free  4294967295 kiB", 4294967295ull * 1024},
        TStatusCase{"     HDD Free  4294967296 kiB", std::nullopt},
        TStatusCase{"     HDD Free  0000000000064 kiB", std::nullopt},  // more than 10 digits
        TStatusCase{"     HDD Free  99999999999999999999 kiB", std::nullopt},
        TStatusCase{"     HDD Free  -64 kiB", std::nullopt},
        TStatusCase{"     HDD Free  many kiB", std::nullopt},
        TStatusCase{"     HDD Free  64 MiB", std::nullopt},
        TStatusCase{"     HDD Free  64kiB", std::nullopt},
        TStatusCase{"     HDD Total 160000 kiB", std::nullopt},
        TStatusCase{"     Unable to get HDD size info", std::nullopt},
        TStatusCase{"     hdd free 64 kiB", std::nullopt}));

// The Total line is passed over, 5 kiB gives 5120 and the later 7 is ignored. An empty reply has
// no figure.
TEST(StatusFreeSpace, TheFirstLineThatSaysCounts) {
  EXPECT_EQ(
      FreeSpaceInStatus({"     HDD Total 999 kiB", "     HDD Free 5 kiB", "     HDD Free 7 kiB"}),
      5u * 1024);
  EXPECT_EQ(FreeSpaceInStatus({}), std::nullopt);
}

}  // namespace
