/*
 * Exercises the store against real files: Protect turns clear text into Base64 text, Unprotect
 * turns it back, and the key sits in a file in the store's folder. Unprotect has three outcomes
 * that the tests keep apart: the clear text, the input itself when it lacks the protected form,
 * and nullopt when it has that form but does not open. Most tests build their stores below a fresh
 * scratch folder, so no key passes from one test to the next. The last test makes no store and
 * changes the process environment instead.
 */
#include "settings/SecretStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

unsigned ModeOf(const fs::path& path) {
  struct stat info {};
  // A path that cannot be read gives 0, which matches none of the modes expected below.
  if (stat(path.c_str(), &info) != 0) return 0;
  // Drops the file type bits but keeps setuid, setgid and sticky, so a folder of mode 02700 does
  // not pass for 0700.
  return info.st_mode & 07777;
}

bool IsBase64(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return false;
  // The cast is needed where char is signed: std::isalnum is undefined for negative values other
  // than EOF.
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=')
      return false;
  return true;
}

struct SecretStoreTest : ::testing::Test {
  ScratchFolder scratch;
  // Neither level exists yet, so a store has to make both. Built from scratch, which must
  // therefore stay declared first.
  fs::path folder = scratch.Path() / "config" / "stowmaster";
};

TEST_F(SecretStoreTest, ProtectedValuesOpenAgainForTheSameUser) {
  const std::string secrets[] = {"mulberry", "", "p@ss word with blanks ", "\xE9t\xE9\x01\xFF",
                                 std::string(5000, 'x')};
  TSecretStore store(folder);
  for (const std::string& clear : secrets) {
    SCOPED_TRACE("secret \"" + clear.substr(0, 30) + "\"");
    const std::optional<std::string> stored = store.Protect(clear);
    ASSERT_TRUE(stored.has_value()) << store.LastError();
    EXPECT_TRUE(IsBase64(*stored)) << *stored;
    // Searching for an empty string finds it at 0, so the check would fail for the empty secret.
    if (!clear.empty()) {
      EXPECT_EQ(stored->find(clear), std::string::npos);
    }
    // A nullopt equals no string, not even "", so the empty secret must really open.
    EXPECT_EQ(store.Unprotect(*stored), clear);
    EXPECT_TRUE(store.LastError().empty());
    // A later run (a new store over the same folder) reads it too.
    TSecretStore later(folder);
    EXPECT_EQ(later.Unprotect(*stored), clear);
  }
}

TEST_F(SecretStoreTest, SameSecretGivesADifferentTextEachTime) {
  TSecretStore store(folder);
  // Two nullopts compare equal, so the test also fails if both calls fail.
  EXPECT_NE(store.Protect("mulberry"), store.Protect("mulberry"));
}

TEST_F(SecretStoreTest, KeyIsMadeOnceAndPrivately) {
  TSecretStore store(folder);
  ASSERT_TRUE(store.Protect("mulberry").has_value()) << store.LastError();
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(ModeOf(scratch.Path() / "config"), 0700u);
  EXPECT_EQ(ModeOf(store.KeyPath()), 0600u);
  EXPECT_EQ(fs::file_size(store.KeyPath()), TSecretStore::kKeySize);
  // The key is the one entry: no temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  const std::string key = scratch.Read("config/stowmaster/secret.key");
  TSecretStore again(folder);
  ASSERT_TRUE(again.Protect("other").has_value());
  EXPECT_EQ(scratch.Read("config/stowmaster/secret.key"), key);
}

TEST_F(SecretStoreTest, ValuesNotOfTheProtectedFormAreClearText) {
  TSecretStore store(folder);
  ASSERT_TRUE(store.Protect("x"));  // this user has a key
  // The hundred '=' signs pass IsBase64 above, 100 being a multiple of 4, yet must still come back
  // as clear text.
  const std::string values[] = {"mulberry", "not base64!",
                                "QUJD",  // Base64, but too short to hold a protected value
                                "",         " ",           std::string(100, '=')};
  for (const std::string& value : values) {
    SCOPED_TRACE("stored \"" + value + "\"");
    EXPECT_EQ(store.Unprotect(value), value);
  }
}

// A value of the protected form that does not open is no clear text: taken as one, it would be
// protected again on the next save and lost for its own user too.
TEST_F(SecretStoreTest, ProtectedValuesThatDoNotOpenAreUnreadable) {
  TSecretStore store(folder);
  TSecretStore otherUser(scratch.Path() / "other user");
  const std::string fromOtherKey = otherUser.Protect("their secret").value();
  std::string truncated = store.Protect("mulberry").value();
  // Cuts one whole Base64 group, so the length stays a multiple of 4 and the text keeps its Base64
  // form.
  truncated.resize(truncated.size() - 4);
  std::string tampered = store.Protect("mulberry").value();
  // Picks a letter that surely differs from the present one; a fixed 'A' would sometimes change
  // nothing.
  tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
  for (const std::string& value : {fromOtherKey, truncated, tampered}) {
    SCOPED_TRACE("stored \"" + value + "\"");
    EXPECT_EQ(store.Unprotect(value), std::nullopt);
  }
}

TEST_F(SecretStoreTest, ReadingWithoutAKeyMakesNone) {
  TSecretStore store(folder);
  TSecretStore otherUser(scratch.Path() / "other user");
  const std::string fromOtherKey = otherUser.Protect("their secret").value();
  EXPECT_EQ(store.Unprotect(fromOtherKey), std::nullopt);  // as after a lost key file
  // A missing key is no error, unlike a broken key file: the value is merely unreadable.
  EXPECT_TRUE(store.LastError().empty());
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(SecretStoreTest, BrokenKeyFileIsAnErrorAndIsKept) {
  struct Case {
    std::string name;
    std::string content;  // empty: the key path is a folder
  };
  const Case cases[] = {{"short", std::string(31, 'k')},
                        {"long", std::string(33, 'k')},
                        {"empty", std::string()},
                        {"a folder", ""}};
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    ScratchFolder here;
    const fs::path keyPath = here.Path() / "secret.key";
    // Two cases have empty content, so the name decides: "empty" writes a file of zero bytes, "a
    // folder" makes a directory.
    if (name == "a folder")
      fs::create_directory(keyPath);
    else
      here.Write("secret.key", content);
    TSecretStore store(here.Path());
    EXPECT_FALSE(store.Protect("mulberry").has_value());
    EXPECT_NE(store.LastError().find(keyPath.string()), std::string::npos) << store.LastError();
    EXPECT_EQ(store.Unprotect("bXVsYmVycnk="), "bXVsYmVycnk=");  // too short: clear text
    if (name != "a folder") {
      EXPECT_EQ(here.Read("secret.key"), content);
    }
  }
}

TEST_F(SecretStoreTest, FolderThatCannotBeMadeIsAnError) {
  // A plain file in the place of a parent folder stops the creation for root too, so this test
  // needs no skip.
  scratch.Write("a file", "not a folder");
  TSecretStore store(scratch.Path() / "a file" / "stowmaster");
  EXPECT_FALSE(store.Protect("mulberry").has_value());
  EXPECT_FALSE(store.LastError().empty());
  EXPECT_EQ(scratch.Read("a file"), "not a folder");
}

TEST_F(SecretStoreTest, UnwritableFolderIsAnError) {
  if (geteuid() == 0) GTEST_SKIP() << "file modes do not bind root";
  fs::create_directories(folder);
  // Replaces the mode with 0500: the folder can be entered but takes no new file. As it stays
  // empty, the scratch folder's cleanup can still remove it.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  TSecretStore store(folder);
  EXPECT_FALSE(store.Protect("mulberry").has_value());
  EXPECT_NE(store.LastError().find(folder.string()), std::string::npos) << store.LastError();
}

// Sets or clears an environment variable for one test and puts it back afterwards.
class TEnvironmentValue {
 public:
  // Keeps the name as a pointer, so it must outlive the object, as a literal does. A null value
  // unsets the variable, while "" sets it to empty.
  TEnvironmentValue(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    // Copied, because the setenv below may invalidate the pointer that getenv returned.
    if (old != nullptr) old_ = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~TEnvironmentValue() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SecretStoreFolderTest, FollowsTheUsersConfigFolder) {
  struct Case {
    const char* config;
    const char* home;
    fs::path expected;
  };
  // Only an absolute XDG_CONFIG_HOME counts; unset, empty and relative ones all fall back to
  // .config below HOME.
  const Case cases[] = {
      {"/scratch/config", "/scratch/home", "/scratch/config/stowmaster"},
      {nullptr, "/scratch/home", "/scratch/home/.config/stowmaster"},
      {"", "/scratch/home", "/scratch/home/.config/stowmaster"},
      {"relative/config", "/scratch/home", "/scratch/home/.config/stowmaster"},
  };
  for (const auto& [config, home, expected] : cases) {
    SCOPED_TRACE(config == nullptr ? "no XDG_CONFIG_HOME" : config);
    // Both values are put back at the end of each round, so every case starts from the original
    // environment.
    TEnvironmentValue configValue("XDG_CONFIG_HOME", config);
    TEnvironmentValue homeValue("HOME", home);
    EXPECT_EQ(TSecretStore::DefaultConfigFolder(), expected);
  }
}

}  // namespace
