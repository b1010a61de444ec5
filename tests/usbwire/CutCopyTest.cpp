// Copies cut short, over the real library and transport against the fake receiver: the receiver
// unplugged during an upload, and a disk too full for the new file. The file the copy was to
// replace stays byte for byte, for a copy up and for a copy from receiver to receiver.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "FakeUsbTestSupport.h"

namespace fs = std::filesystem;

namespace {

struct CutCase {
  const char* quirk;
  bool receiverToReceiver;
};

class CutCopyTest : public TFakeUsbTest, public ::testing::WithParamInterface<CutCase> {
 protected:
  void SetUp() override {
    TFakeUsbTest::SetUp();
    DiskFile("ProgramFiles/Big.tap", oldFile);
    if (GetParam().receiverToReceiver) {
      DiskFile("ProgramFiles/New/Big.tap", newFile);
    } else {
      PackageFile("Source/Big.tap", newFile);
    }
  }
  const char* Script() const {
    return GetParam().receiverToReceiver
               ? "CopyFile: #:\\ProgramFiles\\New\\Big.tap to \\ProgramFiles\\\r\n"
               : "CopyFile: Big.tap to \\ProgramFiles\\\r\n";
  }

  const std::string oldFile = Pattern(300000, 11);
  const std::string newFile = Pattern(400000, 12);
};

TEST_P(CutCopyTest, TheOldFileStaysWhole) {
  ASSERT_TRUE(fake.SetQuirk(GetParam().quirk));
  ASSERT_TRUE(fake.Plug());
  Run(Script());
  EXPECT_TRUE(Holds(OnDisk("ProgramFiles/Big.tap"), oldFile));
  if (GetParam().receiverToReceiver) {
    EXPECT_TRUE(Holds(OnDisk("ProgramFiles/New/Big.tap"), newFile)) << "the source is untouched";
  }
  for (const auto& line : Log()) {
    EXPECT_EQ(line.rfind("Successfully copied", 0) == 0 &&
                  line.find("ProgramFiles\\Big.tap") != std::string::npos,
              false)
        << line;
  }
  if (std::string(GetParam().quirk) == "full-disk") {
    // The link stayed: nothing of the new file is left behind.
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(disk / "ProgramFiles"))
      names.insert(item.path().filename().string());
    const std::set<std::string> expected = GetParam().receiverToReceiver
                                               ? std::set<std::string>{"Big.tap", "New"}
                                               : std::set<std::string>{"Big.tap"};
    EXPECT_EQ(names, expected);
  }
  EXPECT_EQ(Outcome(), "Something failed");
  EXPECT_EQ(ViolationText(), "");
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutCopyTest,
                         ::testing::Values(CutCase{"unplug-mid-upload", false},
                                           CutCase{"unplug-mid-upload", true},
                                           CutCase{"full-disk", false}, CutCase{"full-disk", true}),
                         [](const auto& info) {
                           std::string name = info.param.quirk;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name + (info.param.receiverToReceiver ? "_across" : "_up");
                         });

// A full disk ends the copy but not the link: the receiver is left out of the transfer and out
// of turbo, and the next statement works.
class FullDiskTest : public TFakeUsbTest {};

TEST_F(FullDiskTest, TheRunGoesOnWithTheReceiverLeftClean) {
  DiskFile("ProgramFiles/Big.tap", Pattern(100000, 1));
  PackageFile("Source/Big.tap", Pattern(300000, 2));
  ASSERT_TRUE(fake.SetQuirk("full-disk"));
  ASSERT_TRUE(fake.Plug());
  Run("CopyFile: Big.tap to \\ProgramFiles\\\r\n"
      "MkDir: \\ProgramFiles\\After\r\n");
  EXPECT_TRUE(Holds(OnDisk("ProgramFiles/Big.tap"), Pattern(100000, 1)));
  EXPECT_TRUE(fs::is_directory(OnDisk("ProgramFiles/After")));
  EXPECT_TRUE(Logged("Succesfully made directory \"#:\\ProgramFiles\\After\""));
  EXPECT_FALSE(fake.Turbo());
  EXPECT_FALSE(fake.InTransfer());
  EXPECT_EQ(ViolationText(), "");
}

}  // namespace
