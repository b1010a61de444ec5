// The simulated receiver answers requests the way a receiver does, over its disk folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "DirEntry.h"
#include "Mjd.h"
#include "Packet.h"
#include "SimEngineFixture.h"

using namespace stowmaster::usb;
namespace fs = std::filesystem;

namespace {

// One answer from the receiver, holding its own copy of the payload so that it stays valid after
// the read buffer is gone.
struct Reply {
  uint32_t command = 0;
  std::vector<uint8_t> payload;
  // The code is taken from the first four payload bytes. A shorter payload gives 0, so a test for
  // a nonzero code also proves that a code was sent.
  uint32_t FailCode() const { return payload.size() >= 4 ? Load32(payload.data()) : 0; }
};

// Paths travel with a closing NUL: "\" becomes the two bytes '\' and 0.
std::vector<uint8_t> PathBytes(const std::string& path) {
  std::vector<uint8_t> bytes(path.begin(), path.end());
  bytes.push_back(0);
  return bytes;
}

// A make-folder request puts a 16-bit length before the path, and that length counts the NUL. For
// "\ProgramFiles", 13 characters long, it is 14 and the whole payload is 16 bytes.
std::vector<uint8_t> MakeDirPayload(const std::string& path) {
  std::vector<uint8_t> bytes(2);
  Store16(bytes.data(), static_cast<uint16_t>(path.size() + 1));
  const std::vector<uint8_t> rest = PathBytes(path);
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  return bytes;
}

}  // namespace

class SimReceiverTest : public SimEngineTest {
 protected:
  void SetUp() override { Connect(); }

  // Sends one request and reads one answer. The link carries one exchange at a time, so each
  // answer must be read before the next request goes out.
  Reply Exchange(uint32_t command, const std::vector<uint8_t>& payload) {
    EXPECT_TRUE(engine_->CommandSend(command, payload.data(), payload.size()));
    return Next();
  }
  Reply Next() {
    // 0xFFFF is the largest length the packet's 16-bit length field can hold, so any packet fits.
    std::vector<uint8_t> buffer(0xFFFF);
    const size_t length = engine_->Read(buffer.data(), buffer.size());
    PacketView view;
    EXPECT_EQ(ParsePacket(buffer.data(), length, view), PacketFault::kNone);
    // The view points into the local buffer, so the payload is copied before the buffer goes away.
    return Reply{view.command,
                 std::vector<uint8_t>(view.payload, view.payload + view.payloadLength)};
  }
  // Every entry of a listing, acknowledging each entries packet.
  std::vector<DirEntry> List(const std::string& folder, int* packets = nullptr) {
    std::vector<DirEntry> entries;
    Reply reply = Exchange(kListRequest, PathBytes(folder));
    // A folder's entries may span several packets, and each kSuccess sent back asks for the next
    // one until something other than entries arrives. When no entries packet comes, *packets is
    // left as it was.
    for (int count = 0; reply.command == kListEntries; ++count) {
      EXPECT_EQ(reply.payload.size() % kEntrySize, 0u);
      // The bound keeps a payload that is not a whole number of entries from being read past its
      // end.
      for (size_t at = 0; at + kEntrySize <= reply.payload.size(); at += kEntrySize)
        entries.push_back(DecodeEntry(reply.payload.data() + at));
      if (packets) *packets = count + 1;
      reply = Exchange(kSuccess, {});
    }
    EXPECT_EQ(reply.command, kListEnd);
    return entries;
  }
};

TEST_F(SimReceiverTest, ListingGivesEntriesWithDatesSizesAndTypes) {
  const auto file = disk_.Write("ProgramFiles/Game.tap", std::string(1234, 'g'));
  fs::create_directory(disk_.Path() / "ProgramFiles" / "Settings");
  const auto stamp = fs::file_time_type::clock::now();
  fs::last_write_time(file, stamp);

  const std::vector<DirEntry> root = List("\\");
  ASSERT_EQ(root.size(), 1u) << "no \"..\" in the root";
  EXPECT_EQ(root[0].name, "ProgramFiles");
  EXPECT_EQ(root[0].type, kEntryFolder);

  const std::vector<DirEntry> entries = List("\\ProgramFiles\\");
  // The order is checked too: ".." first, then the names, with files and folders mixed.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "..");
  EXPECT_EQ(entries[1].name, "Game.tap");
  EXPECT_EQ(entries[1].type, kEntryFile);
  EXPECT_EQ(entries[1].size, 1234u);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // One day of tolerance covers a midnight that passes between stamping the file and taking the
  // time here.
  EXPECT_NEAR(entries[1].mjd, MjdOfDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), 1);
  EXPECT_EQ(entries[2].name, "Settings");
  EXPECT_EQ(entries[2].type, kEntryFolder);
}

TEST_F(SimReceiverTest, LargeFoldersComeIn574EntryPackets) {
  // The 1200 files and ".." make 1201 entries, which travel as 574 + 574 + 53, so three packets.
  // At 114 bytes each, 574 entries take 65436 bytes, while 575 would take 65550 and no longer fit
  // a 16-bit length.
  for (int i = 0; i < 1200; ++i) disk_.Write("many/f" + std::to_string(10000 + i), "");
  int packets = 0;
  EXPECT_EQ(List("\\many\\", &packets).size(), 1201u);
  EXPECT_EQ(packets, 3);
}

TEST_F(SimReceiverTest, MakeFolderDeleteAndReset) {
  EXPECT_EQ(Exchange(kMakeDirRequest, MakeDirPayload("\\ProgramFiles")).command, kSuccess);
  EXPECT_TRUE(fs::is_directory(disk_.Path() / "ProgramFiles"));
  // Making a folder that already exists fails, and so does making one whose parent is missing:
  // parents are not created on the way.
  EXPECT_EQ(Exchange(kMakeDirRequest, MakeDirPayload("\\ProgramFiles")).command, kFail);
  EXPECT_EQ(Exchange(kMakeDirRequest, MakeDirPayload("\\No\\Parent")).command, kFail);

  disk_.Write("ProgramFiles/x.tap", "x");
  EXPECT_EQ(Exchange(kDeleteRequest, PathBytes("\\ProgramFiles\\x.tap")).command, kSuccess);
  EXPECT_FALSE(disk_.Exists("ProgramFiles/x.tap"));
  // The folder is empty by now, since its only file was deleted just before.
  EXPECT_EQ(Exchange(kDeleteRequest, PathBytes("\\ProgramFiles")).command, kSuccess);

  EXPECT_EQ(Exchange(kReset, {0, 0, 0, 0}).command, kSuccess);
  EXPECT_EQ(sim_->Resets(), 1);
  const Reply size = Exchange(kDiskSizeRequest, {});
  EXPECT_EQ(size.command, kDiskSizeReply);
  EXPECT_EQ(size.payload.size(), 8u);
}

TEST_F(SimReceiverTest, MissingAndEscapingPathsGetFail) {
  disk_.Write("inside.txt", "x");
  // The link lies inside the disk folder but leads out of it, so a check of the path text alone
  // would let "\out\" through.
  fs::create_directory_symlink(fs::temp_directory_path(), disk_.Path() / "out");
  // In order: a missing folder, a climb straight above the root, a climb through a folder name,
  // the link, a path without the leading backslash, and a ".." hidden behind a forward slash.
  const std::vector<std::string> paths{"\\Missing\\", "\\..\\",     "\\ProgramFiles\\..\\..\\",
                                       "\\out\\",     "relative\\", "\\a/..\\..\\"};
  for (const std::string& path : paths) {
    const Reply reply = Exchange(kListRequest, PathBytes(path));
    EXPECT_EQ(reply.command, kFail) << path;
    EXPECT_NE(reply.FailCode(), 0u) << path;
    // Deleting is tried with the same prefixes, for example "\..\inside.txt". The file of that
    // name in the root must survive them all, which the last line checks.
    EXPECT_EQ(Exchange(kDeleteRequest, PathBytes(path + "inside.txt")).command, kFail) << path;
  }
  EXPECT_EQ(Exchange(kDeleteRequest, PathBytes("\\")).command, kFail) << "the root stays";
  // The payload is a lone backslash without its NUL, so it is refused although the path itself
  // names the root.
  EXPECT_EQ(Exchange(kListRequest, {'\\'}).command, kFail) << "no NUL";
  EXPECT_EQ(Exchange(0x7777, {}).FailCode(), static_cast<uint32_t>(kFailUnknownCommand));
  EXPECT_TRUE(disk_.Exists("inside.txt"));
}
