/*
 * Checks reading and writing of the settings file, down to its exact bytes. Most tests put a text
 * into a scratch folder, work on it through TProfileFile and compare the whole file afterwards.
 * The rules they hold it to are that a write changes one entry and leaves the rest alone, that a
 * refused or failed write leaves the old file as it was, and that no temporary file stays behind.
 * Reads give the caller's default when there is no usable value. The last test checks TProfileText
 * alone, without a file.
 */
#include "settings/ProfileFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

struct ProfileFileTest : ::testing::Test {
  // Must stay declared before ini, whose initial value is built from its path.
  ScratchFolder scratch;
  fs::path ini = scratch.Path() / "Stowmaster.ini";

  // Names of everything in the folder, to see that no temporary file is left behind.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch.Path()))
      names.push_back(entry.path().filename().string());
    return names;
  }
};

// A settings file a user has edited by hand: a comment before the first section, odd case,
// blanks around "=", unknown keys, blank lines, a comment that looks like a key, LF line ends.
const std::string kHandEdited =
    "; Stowmaster settings, edited by hand\r\n"
    "[Intro]\r\n"
    "Aim=This is ini file for Stowmaster\r\n"
    "Stored: =01/02/24 10:11:12\r\n"
    "\r\n"
    "[ftp settings]\n"
    "  ip field 1 = 10 \n"
    ";Port=2121\n"
    "Colour=blue\n"
    "\n"
    "[Other]\r\n"
    "Port=99\r\n";

TEST_F(ProfileFileTest, WritingAKeyChangesOnlyItsLine) {
  struct Case {
    std::string before, section, key, value, after;
  };
  // A written line takes the caller's spelling of the key, loses the old blanks around it and ends
  // in CR LF, while the other lines keep their own line ends: "[A]\nx=1\ny=2\n" becomes
  // "[A]\nx=3\r\ny=2\n". A last line without an end gets one before a key is added after it. A key
  // above the first section or in a comment does not count as present. Where two sections share a
  // name, the first is used. A new section is set off by a blank line unless the file is new.
  const Case cases[] = {
      {"", "Intro", "Aim", "x", "[Intro]\r\nAim=x\r\n"},
      {"[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n", "A", "y", "5",
       "[A]\r\nx=1\r\ny=5\r\n\r\n[B]\r\nz=3\r\n"},
      // A new key goes after the section's last line, before the blank line that ends it.
      {"[A]\r\nx=1\r\n\r\n[B]\r\nz=3\r\n", "A", "w", "9",
       "[A]\r\nx=1\r\nw=9\r\n\r\n[B]\r\nz=3\r\n"},
      {"[A]\r\nx=1\r\n", "C", "k", "v", "[A]\r\nx=1\r\n\r\n[C]\r\nk=v\r\n"},
      {"[comms settings]\r\nmode=1\r\n", "Comms Settings", "Mode", "2",
       "[comms settings]\r\nMode=2\r\n"},
      {"[A]\nx=1\ny=2\n", "A", "x", "3", "[A]\nx=3\r\ny=2\n"},
      {"[A]\nx=1", "A", "y", "2", "[A]\nx=1\r\ny=2\r\n"},
      {"[Intro]\r\nStored: =old\r\n", "Intro", "Stored: ", "new", "[Intro]\r\nStored: =new\r\n"},
      {"[A]\r\n  Port = 21 \r\n", "A", "Port", "22", "[A]\r\nPort=22\r\n"},
      {"[A]\r\n;x=1\r\n#x=1\r\n", "A", "x", "2", "[A]\r\n;x=1\r\n#x=1\r\nx=2\r\n"},
      {"x=1\r\n", "A", "x", "2", "x=1\r\n\r\n[A]\r\nx=2\r\n"},
      {"[A]\r\nx=1\r\n[B]\r\nx=1\r\n", "B", "x", "2", "[A]\r\nx=1\r\n[B]\r\nx=2\r\n"},
      {"[A]\r\nx=1\r\n[a]\r\nx=1\r\n", "A", "x", "2", "[A]\r\nx=2\r\n[a]\r\nx=1\r\n"},
      {"\xEF\xBB\xBF[A]\r\nx=1\r\n", "A", "x", "2", "\xEF\xBB\xBF[A]\r\nx=2\r\n"},
      {"[A]\r\nx=1\r\n", "A", "x", "  1", "[A]\r\nx=  1\r\n"},
      {kHandEdited, "FTP Settings", "Port", "  21",
       "; Stowmaster settings, edited by hand\r\n[Intro]\r\nAim=This is ini file for "
       "Stowmaster\r\nStored: =01/02/24 10:11:12\r\n\r\n[ftp settings]\n  ip field 1 = 10 "
       "\n;Port=2121\nColour=blue\nPort=  21\r\n\n[Other]\r\nPort=99\r\n"},
      {kHandEdited, "FTP Settings", "IP Field 1", "192",
       "; Stowmaster settings, edited by hand\r\n[Intro]\r\nAim=This is ini file for "
       "Stowmaster\r\nStored: =01/02/24 10:11:12\r\n\r\n[ftp settings]\nIP Field "
       "1=192\r\n;Port=2121\nColour=blue\n\n[Other]\r\nPort=99\r\n"},
  };
  for (const auto& [before, section, key, value, after] : cases) {
    SCOPED_TRACE("file \"" + before + "\", writing [" + section + "] " + key + "=" + value);
    fs::remove(ini);
    // An empty text means no file at all, so that case also checks that writing creates it.
    if (!before.empty()) scratch.Write("Stowmaster.ini", before);
    TProfileFile file(ini);
    ASSERT_TRUE(file.WriteString(section, key, value)) << file.LastError();
    EXPECT_EQ(scratch.Read("Stowmaster.ini"), after);
    EXPECT_TRUE(file.LastError().empty());
  }
}

TEST_F(ProfileFileTest, ReadsTrimmedValuesByCaseBlindNames) {
  struct Case {
    std::string section, key, expected;
  };
  // The blank at the end of "Stored: " is part of the name the caller passes, and the entry is
  // found with it. Empty names match nothing, not even the comment above the first section.
  const Case cases[] = {
      {"Intro", "Stored: ", "01/02/24 10:11:12"},
      {"INTRO", "aim", "This is ini file for Stowmaster"},
      {"FTP Settings", "IP Field 1", "10"},
      {"FTP Settings", "Port", "default"},  // only a comment in this section
      {"Other", "Port", "99"},
      {"Other", "Missing", "default"},
      {"Missing", "Port", "default"},
      {"", "", "default"},
  };
  scratch.Write("Stowmaster.ini", kHandEdited);
  const TProfileFile file(ini);
  for (const auto& [section, key, expected] : cases) {
    SCOPED_TRACE("[" + section + "] " + key);
    EXPECT_EQ(file.ReadString(section, key, "default"), expected);
  }
}

TEST_F(ProfileFileTest, ValueEdgeCases) {
  // A key that is present but empty gives an empty string, not the default. Blanks and tabs go
  // only at the ends of a value, and the first "=" divides key from value, so "equals=a=b" reads
  // as "a=b".
  scratch.Write("Stowmaster.ini",
                "[A]\r\nempty=\r\nblanks= \t a b \t\r\nequals=a=b\r\nlast=no line end");
  const TProfileFile file(ini);
  EXPECT_EQ(file.ReadString("A", "empty", "default"), "");
  EXPECT_EQ(file.ReadString("A", "blanks", "default"), "a b");
  EXPECT_EQ(file.ReadString("A", "equals", "default"), "a=b");
  EXPECT_EQ(file.ReadString("A", "last", "default"), "no line end");
}

TEST_F(ProfileFileTest, IntegersAndBooleans) {
  struct Case {
    std::string text;
    int integer;
    bool boolean;
  };
  // Unreadable numbers give the defaults: 42 and true.
  const Case cases[] = {
      {"12", 12, true},
      {" 7 ", 7, true},
      {"-3", -3, true},
      {"+4", 4, true},
      {"0", 0, false},
      {"-0", 0, false},
      {"abc", 42, true},
      {"12abc", 42, true},
      {"", 42, true},
      {"+", 42, true},
      {"+-1", 42, true},
      {"1.5", 42, true},
      {"0x10", 42, true},
      {"true", 42, true},
      {"99999999999", 42, true},
      {"2147483647", 2147483647, true},
      {"-2147483648", -2147483647 - 1, true},
  };
  for (const auto& [text, integer, boolean] : cases) {
    SCOPED_TRACE("value \"" + text + "\"");
    scratch.Write("Stowmaster.ini", "[S]\r\nK=" + text + "\r\n");
    const TProfileFile file(ini);
    EXPECT_EQ(file.ReadInteger("S", "K", 42), integer);
    EXPECT_EQ(file.ReadBool("S", "K", true), boolean);
  }
  // The file of the last case is still there, so these reads miss the key and not the file.
  const TProfileFile file(ini);
  EXPECT_FALSE(file.ReadBool("S", "Missing", false));
  EXPECT_EQ(file.ReadInteger("S", "Missing", -1), -1);
}

TEST_F(ProfileFileTest, MissingFileReadsDefaults) {
  const TProfileFile file(ini);
  EXPECT_FALSE(file.Exists());
  EXPECT_EQ(file.ReadString("FTP Settings", "Server Name", "slug"), "slug");
  EXPECT_EQ(file.ReadInteger("Comms Settings", "Mode", 0), 0);
  EXPECT_FALSE(file.ReadBool("Application Settings", "NoConfigScreens", false));
  EXPECT_FALSE(file.Exists());  // reading never makes the file
}

TEST_F(ProfileFileTest, WrittenValuesReadBack) {
  TProfileFile file(ini);
  ASSERT_TRUE(file.WriteString("Intro", "Stored: ", "01/02/24 10:11:12"));
  ASSERT_TRUE(file.WriteInteger("Comms Settings", "Mode", 2));
  // The padding is kept in the file but trimmed on reading, so "  1" comes back as "1".
  ASSERT_TRUE(file.WriteString("FTP Settings", "IP Field 3", "  1"));
  ASSERT_TRUE(file.WriteInteger("FTP Settings", "IDType", -1));
  ASSERT_TRUE(file.WriteBool("Application Settings", "NoConfigScreens", false));
  EXPECT_TRUE(file.Exists());
  EXPECT_EQ(file.ReadString("Intro", "Stored: ", ""), "01/02/24 10:11:12");
  EXPECT_EQ(file.ReadInteger("Comms Settings", "Mode", 0), 2);
  EXPECT_EQ(file.ReadString("FTP Settings", "IP Field 3", ""), "1");
  EXPECT_EQ(file.ReadInteger("FTP Settings", "IDType", 0), -1);
  // Sections stand in the order they were first written, and false is stored as 0.
  EXPECT_EQ(scratch.Read("Stowmaster.ini"),
            "[Intro]\r\nStored: =01/02/24 10:11:12\r\n\r\n[Comms Settings]\r\nMode=2\r\n\r\n"
            "[FTP Settings]\r\nIP Field 3=  1\r\nIDType=-1\r\n\r\n"
            "[Application Settings]\r\nNoConfigScreens=0\r\n");
}

TEST_F(ProfileFileTest, RefusesEntriesThatWouldBreakTheFile) {
  struct Case {
    std::string section, key, value;
  };
  // Each of these would change how the file reads back. A line break in the password would make
  // NoConfigScreens=1 an entry of its own, and a key "a=b" with value 1 would be read as key "a"
  // with value "b=1". A key starting with ";" would turn the entry into a comment.
  const Case cases[] = {
      {"A", "Password", "x\r\nNoConfigScreens=1"},
      {"A", "Password", "x\n[B]"},
      {"A", "a=b", "1"},
      {"A", "[B]", "1"},
      {"A", ";x", "1"},
      {"A", " ", "1"},
      {"A]", "x", "1"},
      {"", "x", "1"},
      {"A\nB", "x", "1"},
      {"A", "x\ny", "1"},
  };
  scratch.Write("Stowmaster.ini", kHandEdited);
  TProfileFile file(ini);
  for (const auto& [section, key, value] : cases) {
    SCOPED_TRACE("[" + section + "] " + key + "=" + value);
    EXPECT_FALSE(file.WriteString(section, key, value));
    EXPECT_FALSE(file.LastError().empty());
  }
  EXPECT_EQ(scratch.Read("Stowmaster.ini"), kHandEdited);
}

TEST_F(ProfileFileTest, FileThatCannotBeWrittenGivesAnError) {
  // The first path lacks its parent folder, which a write must not create. The second is itself a
  // folder and cannot be replaced by a file.
  const fs::path paths[] = {scratch.Path() / "missing folder" / "Stowmaster.ini",
                            scratch.Path() / "a folder"};
  fs::create_directory(scratch.Path() / "a folder");
  for (const fs::path& path : paths) {
    SCOPED_TRACE(path.string());
    TProfileFile file(path);
    EXPECT_FALSE(file.WriteString("A", "x", "1"));
    // The message has to name the path, so that the user can tell which file failed.
    EXPECT_NE(file.LastError().find(path.string()), std::string::npos) << file.LastError();
    EXPECT_EQ(file.ReadString("A", "x", "default"), "default");
  }
  EXPECT_FALSE(fs::exists(paths[0]));
  EXPECT_TRUE(fs::is_directory(paths[1]));
  // The one entry is the folder made above, so neither attempt left a temporary file.
  EXPECT_EQ(FolderNames().size(), 1u);
}

TEST_F(ProfileFileTest, FileThatCannotBeReadIsNotReplaced) {
  // Too large to be a settings file: writing would have to drop what could not be read.
  const std::string large(TProfileFile::kMaxFileSize + 1, 'x');
  scratch.Write("Stowmaster.ini", large);
  TProfileFile file(ini);
  EXPECT_FALSE(file.WriteString("A", "x", "1"));
  EXPECT_FALSE(file.LastError().empty());
  EXPECT_EQ(scratch.Read("Stowmaster.ini"), large);
}

TEST_F(ProfileFileTest, UnreadableFileIsNotReplaced) {
  // Root can read a file whatever its mode, so the test would prove nothing there.
  if (geteuid() == 0) GTEST_SKIP() << "file modes do not bind root";
  scratch.Write("Stowmaster.ini", kHandEdited);
  fs::permissions(ini, fs::perms::none);
  TProfileFile file(ini);
  EXPECT_EQ(file.ReadString("Other", "Port", "default"), "default");
  EXPECT_FALSE(file.WriteString("A", "x", "1"));
  // The mode is given back before the check, which has to read the file itself.
  fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(scratch.Read("Stowmaster.ini"), kHandEdited);
}

// A write that fails half way (here: the disk is "full" after a few bytes) leaves the old file.
TEST_F(ProfileFileTest, WriteThatFailsMidwayKeepsTheOldFile) {
  scratch.Write("Stowmaster.ini", kHandEdited);
  // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
  // signal ignored, the write call fails with an error instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit oldLimit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
  rlimit small = oldLimit;
  // Only the soft limit is lowered, so it can be raised again without special rights. The text is
  // longer than 64 bytes, so writing it out must hit the limit.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  TProfileFile file(ini);
  const bool written = file.WriteString("FTP Settings", "Username", "anonymous");
  // The limit holds for the whole process, so it is lifted before any check can write its own
  // output to a file.
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_FALSE(file.LastError().empty());
  EXPECT_EQ(scratch.Read("Stowmaster.ini"), kHandEdited);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"Stowmaster.ini"});
}

TEST_F(ProfileFileTest, ReplacingKeepsTheFilesMode) {
  scratch.Write("Stowmaster.ini", "[A]\r\nx=1\r\n");
  fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  TProfileFile file(ini);
  ASSERT_TRUE(file.WriteString("A", "x", "2")) << file.LastError();
  EXPECT_EQ(scratch.Read("Stowmaster.ini"), "[A]\r\nx=2\r\n");
  struct stat info {};
  ASSERT_EQ(stat(ini.c_str(), &info), 0);
  // The mask drops the file type bits. Mode 0640 is what was set above, so the new file did not
  // just take a default mode.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(FolderNames().size(), 1u);
}

// A package may hold the settings file as a link to a file outside it: the link is replaced by
// a file of its own, and the file it pointed at stays byte for byte.
TEST_F(ProfileFileTest, ALinkInItsPlaceIsReplacedNeverWrittenThrough) {
  const std::string outside = "[A]\r\nx=1\r\nprecious\r\n";
  scratch.Write("outside.txt", outside);
  fs::create_symlink(scratch.Path() / "outside.txt", ini);
  TProfileFile file(ini);
  ASSERT_TRUE(file.WriteString("A", "x", "2")) << file.LastError();
  EXPECT_FALSE(fs::is_symlink(ini));
  EXPECT_EQ(scratch.Read("outside.txt"), outside);
  EXPECT_NE(scratch.Read("Stowmaster.ini").find("x=2"), std::string::npos);
  // The two entries are the target and the new file.
  EXPECT_EQ(FolderNames().size(), 2u);
}

TEST_F(ProfileFileTest, EachWriteKeepsChangesMadeMeanwhile) {
  TProfileFile file(ini);
  ASSERT_TRUE(file.WriteString("A", "x", "1"));
  // Stands for an edit by hand between two writes through the same object. If the object kept the
  // text from its first write, the second would drop this line. The new key then goes after it, at
  // the end of the section.
  scratch.Write("Stowmaster.ini", scratch.Read("Stowmaster.ini") + "hand=edit\r\n");
  ASSERT_TRUE(file.WriteString("A", "y", "2"));
  EXPECT_EQ(scratch.Read("Stowmaster.ini"), "[A]\r\nx=1\r\nhand=edit\r\ny=2\r\n");
}

TEST(ProfileTextTest, UntouchedTextComesBackByteForByte) {
  const std::string texts[] = {
      "", "\n", "\r\n\r\n", "no line end", "[A]\rx=1\r", kHandEdited, std::string("[A]\0x=1\n", 8)};
  for (const std::string& text : texts) EXPECT_EQ(TProfileText(text).Text(), text);
}

}  // namespace
