// Replies that no healthy receiver sends, in the middle of an upload that replaces a file: the
// copy ends one way or the other, the file is old or new but never broken, the receiver is left
// out of the transfer and out of turbo, and the run goes on over the same link.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "FakeUsbTestSupport.h"

namespace fs = std::filesystem;

namespace {

class HostileReplyTest : public TFakeUsbTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostileReplyTest, NothingIsLostAndTheRunGoesOn) {
  const std::string oldFile = Pattern(200000, 21);
  const std::string newFile = Pattern(300000, 22);
  DiskFile("ProgramFiles/Big.tap", oldFile);
  PackageFile("Source/Big.tap", newFile);
  ASSERT_TRUE(fake.SetQuirk(GetParam()));
  ASSERT_TRUE(fake.Plug());
  Run("CopyFile: Big.tap to \\ProgramFiles\\\r\n"
      "MkDir: \\ProgramFiles\\After\r\n");

  const std::string now = Read(OnDisk("ProgramFiles/Big.tap"));
  EXPECT_TRUE(now == oldFile || now == newFile)
      << "a broken file of " << now.size() << " bytes took the old one's place";
  if (now == oldFile) {
    EXPECT_TRUE(Logged("Failure during copy of \"Big.tap\" to \"#:\\ProgramFiles\\Big.tap\""));
  }
  std::set<std::string> names;
  for (const auto& item : fs::directory_iterator(disk / "ProgramFiles"))
    names.insert(item.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"After", "Big.tap"})) << "no temporary file is left";
  EXPECT_TRUE(Logged("Succesfully made directory \"#:\\ProgramFiles\\After\""));
  EXPECT_EQ(ViolationText(), "");
  EXPECT_FALSE(fake.Turbo()) << "turbo left on";
  EXPECT_FALSE(fake.InTransfer()) << "a transfer left open";
}

INSTANTIATE_TEST_SUITE_P(BadReplies, HostileReplyTest,
                         ::testing::Values("no-reply-once", "wrong-command-once",
                                           "bad-length-once"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
