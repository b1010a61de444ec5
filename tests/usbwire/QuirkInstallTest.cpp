// One whole install per field behaviour of real receivers, through the real binding, library and
// libusb transport against the fake receiver: the files, the log and the receiver's state at the
// end are the same as with a receiver that has no quirk.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "FakeUsbTestSupport.h"
#include "toolkit/EventLoop.h"
#include "ui/MainForm.h"

namespace fs = std::filesystem;

namespace {

const char* const kParked =
    "Unable to find Toppy - check Toppy is on, USB cable connected, and ALTAIR has been closed";

// Up, down, a listing (the wildcard download), folders made and removed, receiver to receiver,
// a replaced file and a delete.
const char* const kInstall =
    "MkDir: \\ProgramFiles\\Sub\\\r\n"
    "CopyFile: *.tap to \\ProgramFiles\\Sub\\\r\n"
    "CopyFile: Old.ini to \\ProgramFiles\\\r\n"
    "CopyFile: #:\\ProgramFiles\\Sub\\A*.tap to A_back.tap\r\n"
    "CopyFile: #:\\ProgramFiles\\Sub\\B.tap to \\ProgramFiles\\Other\\\r\n"
    "RmDir: \\ProgramFiles\\Gone\r\n"
    "DeleteFile: \\ProgramFiles\\Sub\\B.tap\r\n";

enum class Start { kAtOnce, kAfterTheCauseIsRemoved };

struct QuirkCase {
  const char* quirk;
  Start start;
  // Words of the line that tells the user what to do, before the line saying the run waits.
  const char* advice = nullptr;
};

class QuirkInstallTest : public TFakeUsbTest, public ::testing::WithParamInterface<QuirkCase> {
 protected:
  void SetUp() override {
    TFakeUsbTest::SetUp();
    PackageFile("Source/A.tap", a);
    PackageFile("Source/B.tap", b);
    PackageFile("Source/C.tap", c);
    PackageFile("Source/Old.ini", newIni);
    DiskFile("ProgramFiles/Old.ini", Pattern(200000, 4));
    fs::create_directories(OnDisk("ProgramFiles/Gone"));
    fs::create_directories(OnDisk("ProgramFiles/Other"));
  }

  std::set<std::string> DiskTree() const {
    std::set<std::string> names;
    for (const auto& item : fs::recursive_directory_iterator(disk))
      names.insert(fs::relative(item.path(), disk).string());
    return names;
  }

  void ExpectTheWholeInstall() {
    const std::set<std::string> expected{"ProgramFiles",
                                         "ProgramFiles/Sub",
                                         "ProgramFiles/Sub/A.tap",
                                         "ProgramFiles/Sub/C.tap",
                                         "ProgramFiles/Old.ini",
                                         "ProgramFiles/Other",
                                         "ProgramFiles/Other/B.tap"};
    EXPECT_EQ(DiskTree(), expected);
    EXPECT_TRUE(Holds(OnDisk("ProgramFiles/Sub/A.tap"), a));
    EXPECT_TRUE(Holds(OnDisk("ProgramFiles/Sub/C.tap"), c));
    EXPECT_TRUE(Holds(OnDisk("ProgramFiles/Old.ini"), newIni)) << "replaced whole, not overwritten";
    EXPECT_TRUE(Holds(OnDisk("ProgramFiles/Other/B.tap"), b));
    EXPECT_TRUE(Holds(package->Path() / "A_back.tap", a));

    const auto log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Topfield device found. Ready to proceed."), 1);
    for (const char* line : {
             "Succesfully made directory \"#:\\ProgramFiles\\Sub\"",
             "Successfully copied \"A.tap\" to \"#:\\ProgramFiles\\Sub\\A.tap\"",
             "Successfully copied \"B.tap\" to \"#:\\ProgramFiles\\Sub\\B.tap\"",
             "Successfully copied \"Old.ini\" to \"#:\\ProgramFiles\\Old.ini\"",
             "Successfully copied \"Stowmaster.temp\" to \"#:\\ProgramFiles\\Other\\B.tap\"",
             "Succesfully deleted directory \"#:\\ProgramFiles\\Gone\"",
             "Successfully deleted \"#:\\ProgramFiles\\Sub\\B.tap\"",
         }) {
      EXPECT_TRUE(Logged(line)) << line;
    }
    EXPECT_TRUE(
        Logged("Successfully copied \"A.tap\" to \"" + ReceiverRun.AppDir + "A_back.tap\""));
    for (const auto& line : log) {
      EXPECT_NE(line.rfind("Error", 0), 0u) << line;
      EXPECT_NE(line.rfind("Failure", 0), 0u) << line;
    }
    EXPECT_EQ(Outcome(), "All done");
    EXPECT_GE(fake.Count(0x1008), 4) << "every copy went over the fake's wire";
    EXPECT_GE(fake.Count(0x1006), 1) << "a replaced file takes its place by a rename";
    EXPECT_EQ(ViolationText(), "");
    EXPECT_FALSE(fake.Turbo()) << "turbo left on";
    EXPECT_FALSE(fake.InTransfer()) << "a transfer left open";
  }

  const std::string a = Pattern(150000, 1);
  // Their data packets are 1024 and 64 bytes long unless the library pads them.
  const std::string b = Pattern(1008, 2);
  const std::string c = Pattern(48, 5);
  const std::string newIni = Pattern(3000, 3);
};

TEST_P(QuirkInstallTest, AWholeInstallEndsWithTheRightFilesAndLog) {
  ASSERT_TRUE(fake.SetQuirk(GetParam().quirk));
  ASSERT_TRUE(fake.Plug());
  Run(kInstall);
  if (GetParam().start == Start::kAfterTheCauseIsRemoved) {
    // The receiver cannot be used: the run waits for it, and the log does not claim it found one.
    const auto log = Log();
    const auto parked = std::find(log.begin(), log.end(), kParked);
    ASSERT_NE(parked, log.end());
    EXPECT_TRUE(std::any_of(log.begin(), parked, [](const std::string& line) {
      return line.find(GetParam().advice) != std::string::npos;
    })) << "no line before the wait says what to do";
    EXPECT_FALSE(Logged("Topfield device found. Ready to proceed."));
    EXPECT_TRUE(UsbRun.WaitingForReceiver);
    EXPECT_FALSE(fs::exists(OnDisk("ProgramFiles/Sub")));
    // The user mends it and plugs the receiver in again.
    fake.SetQuirk("none");
    fake.Unplug();
    ASSERT_TRUE(fake.Plug());
    WaitUntil([] { return !UsbRun.WaitingForReceiver && MainForm->CloseButton->Visible(); });
  }
  ExpectTheWholeInstall();
}

INSTANTIATE_TEST_SUITE_P(
    FieldBehaviours, QuirkInstallTest,
    ::testing::Values(
        QuirkCase{"none", Start::kAtOnce}, QuirkCase{"stale-reply", Start::kAtOnce},
        QuirkCase{"slow-ready", Start::kAtOnce}, QuirkCase{"slow-data-reply", Start::kAtOnce},
        QuirkCase{"stall-out", Start::kAtOnce}, QuirkCase{"stall-in", Start::kAtOnce},
        QuirkCase{"alt-setting", Start::kAtOnce}, QuirkCase{"packets-64", Start::kAtOnce},
        QuirkCase{"packets-512", Start::kAtOnce}, QuirkCase{"split-reply", Start::kAtOnce},
        QuirkCase{"bad-check-once", Start::kAtOnce}, QuirkCase{"no-turbo", Start::kAtOnce},
        QuirkCase{"rename-refused", Start::kAtOnce},
        QuirkCase{"first-cancel-fails", Start::kAtOnce}, QuirkCase{"late-reply", Start::kAtOnce},
        QuirkCase{"access-denied", Start::kAfterTheCauseIsRemoved, "udev"},
        QuirkCase{"busy", Start::kAfterTheCauseIsRemoved, "close the other program"}),
    [](const auto& info) {
      std::string name = info.param.quirk;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

// A file whose one data packet would be a transfer of 64 or 1024 bytes goes in that one packet,
// padded, behind a full-speed port where such a transfer never ends.
class PaddedDataTest : public TFakeUsbTest {};

TEST_F(PaddedDataTest, APacketOfAMultipleOf64IsPaddedNotSplit) {
  PackageFile("Source/C.tap", Pattern(48, 5));
  PackageFile("Source/B.tap", Pattern(1008, 2));
  ASSERT_TRUE(fake.SetQuirk("packets-64"));
  ASSERT_TRUE(fake.Plug());
  Run("CopyFile: C.tap to \\ProgramFiles\\\r\nCopyFile: B.tap to \\ProgramFiles\\\r\n");
  EXPECT_TRUE(Holds(OnDisk("ProgramFiles/C.tap"), Pattern(48, 5)));
  EXPECT_TRUE(Holds(OnDisk("ProgramFiles/B.tap"), Pattern(1008, 2)));
  EXPECT_EQ(fake.Count(0x100A), 2) << "one data packet for each file";
  EXPECT_EQ(ViolationText(), "");
}

// Listing replies of 28 and 220 entries are 3,200 and 25,088 bytes long, multiples of 64 and 512;
// a receiver that ends them with no zero-length packet leaves the read to its time-out, and the
// reply in hand is still the answer.
class ReplySizeTest : public TFakeUsbTest, public ::testing::WithParamInterface<int> {};

TEST_P(ReplySizeTest, AReplyOfAMultipleOf64BytesIsKept) {
  const int entries = GetParam();
  for (int i = 0; i < entries; ++i)
    DiskFile("ProgramFiles/Sub/File" + std::to_string(1000 + i) + ".tap", std::to_string(i));
  ASSERT_TRUE(fake.SetQuirk("replies-without-end"));
  ASSERT_TRUE(fake.Plug());
  Run("CopyFile: #:\\ProgramFiles\\Sub\\File1005.tap to Back.tap\r\n");
  EXPECT_EQ(Read(package->Path() / "Back.tap"), "5");
  EXPECT_EQ(Outcome(), "All done");
  EXPECT_EQ(ViolationText(), "");
}

INSTANTIATE_TEST_SUITE_P(Entries, ReplySizeTest, ::testing::Values(28, 220));

// An empty file is stored by a file start and a file end with no data between, and comes back
// down as an empty file.
class EmptyFileTest : public TFakeUsbTest {};

TEST_F(EmptyFileTest, GoesUpAndComesDownEmpty) {
  PackageFile("Source/Empty.tap", "");
  ASSERT_TRUE(fake.Plug());
  Run("CopyFile: Empty.tap to \\ProgramFiles\\\r\n"
      "CopyFile: #:\\ProgramFiles\\Empty.tap to Back.tap\r\n");
  ASSERT_TRUE(fs::exists(OnDisk("ProgramFiles/Empty.tap")));
  EXPECT_EQ(fs::file_size(OnDisk("ProgramFiles/Empty.tap")), 0u);
  EXPECT_EQ(fake.Count(0x100A), 0) << "no data packet for an empty file";
  ASSERT_TRUE(fs::exists(package->Path() / "Back.tap"));
  EXPECT_EQ(fs::file_size(package->Path() / "Back.tap"), 0u);
  EXPECT_EQ(Outcome(), "All done");
  EXPECT_EQ(ViolationText(), "");
}

}  // namespace
