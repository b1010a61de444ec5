#include "settings/SecretStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "toolkit/ReplacingFile.h"

// The cipher reads this many bytes from key_ without being told its length, so the two sizes must
// agree.
static_assert(TSecretStore::kKeySize == crypto_secretbox_KEYBYTES);

namespace {

constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;
// A sealed text is a 24-byte nonce, a 16-byte authentication tag and then the encrypted bytes, so
// it is 40 bytes longer than the clear text.
constexpr std::size_t kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;

std::string SystemError(const std::string& what, const std::filesystem::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error);
}

// Clears secret bytes however the function is left.
struct TWipe {
  std::vector<unsigned char>& Bytes;
  ~TWipe() { sodium_memzero(Bytes.data(), Bytes.size()); }
};

// Makes each missing folder of the path with mode 0700.
bool MakeFolders(const std::filesystem::path& folder, std::string& error) {
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (mkdir(partial.c_str(), 0700) == 0) {
      chmod(partial.c_str(), 0700);  // exactly 0700, whatever the umask
    } else if (errno != EEXIST) {
      // Folders that already exist are passed over and keep their mode. EEXIST also comes back for
      // a plain file, which is why the full path is checked after the loop.
      error = SystemError("Cannot make the folder", partial, errno);
      return false;
    }
  }
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = "Cannot use " + folder.string() + " as the key folder: it is not a folder";
    return false;
  }
  return true;
}

}  // namespace

TSecretStore::TSecretStore(std::filesystem::path configFolder)
    : folder_(std::move(configFolder)), keyPath_(folder_ / "secret.key") {}

TSecretStore::~TSecretStore() {
  sodium_memzero(key_.data(), key_.size());
}

std::filesystem::path TSecretStore::DefaultConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative value is passed over in favour of the home folder.
  if (config != nullptr && config[0] == '/') return std::filesystem::path(config) / "stowmaster";
  const char* home = std::getenv("HOME");
  std::string homeFolder = home != nullptr ? home : "";
  if (homeFolder.empty()) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // The call also returns 0 when the user has no entry, so found must be checked. pw_dir points
    // into buffer and is copied while buffer still exists.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
      homeFolder = found->pw_dir;
  }
  if (homeFolder.empty()) return {};
  return std::filesystem::path(homeFolder) / ".config" / "stowmaster";
}

bool TSecretStore::LoadKey(bool create) {
  if (haveKey_) return true;
  lastError_.clear();
  if (sodium_init() < 0) {
    lastError_ = "The encryption library could not be started";
    return false;
  }
  if (folder_.empty()) {
    lastError_ = "No config folder for the key was found (HOME is not set)";
    return false;
  }
  if (ReadKeyFile()) return true;
  // A key file that exists but is damaged or unreadable has left a message, so it is never taken
  // for a missing one and no new key is made.
  if (!lastError_.empty() || !create) return false;
  return MakeKeyFile();
}

// False with an empty LastError when there is no key file yet.
bool TSecretStore::ReadKeyFile() {
  const int fd = open(keyPath_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) lastError_ = SystemError("Cannot read the key file", keyPath_, errno);
    return false;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    lastError_ = "Cannot read the key file " + keyPath_.string() + ": it is not a regular file";
  } else if (static_cast<std::size_t>(info.st_size) != kKeySize) {
    lastError_ = "The key file " + keyPath_.string() + " holds " + std::to_string(info.st_size) +
                 " bytes, not " + std::to_string(kKeySize) + "; it was left as it is";
  } else {
    std::size_t got = 0;
    int failure = EIO;  // a file that shrank while being read
    while (got < kKeySize) {
      // A read may return fewer bytes than asked for, so the parts are gathered until all of
      // kKeySize is there.
      const ssize_t part = read(fd, key_.data() + got, kKeySize - got);
      if (part < 0 && errno == EINTR) continue;
      if (part < 0) failure = errno;
      if (part <= 0) break;
      got += static_cast<std::size_t>(part);
    }
    if (got == kKeySize)
      haveKey_ = true;
    else
      lastError_ = SystemError("Cannot read the key file", keyPath_, failure);
  }
  close(fd);
  return haveKey_;
}

// The key file is put in place unless one appeared meanwhile: then that one is used.
bool TSecretStore::MakeKeyFile() {
  if (!MakeFolders(folder_, lastError_)) return false;
  TReplacingFile file(keyPath_.string(), TPlacing::kKeepExisting);
  if (!file.IsOpen()) {
    lastError_ = SystemError("Cannot write a key file in", folder_, file.Error());
    return false;
  }
  randombytes_buf(key_.data(), key_.size());
  int failure = 0;
  if (fchmod(file.Fd(), 0600) != 0)
    failure = errno;
  else if (!file.Write(reinterpret_cast<const char*>(key_.data()), key_.size()) || !file.Commit())
    failure = file.Error();
  sodium_memzero(key_.data(), key_.size());
  if (failure != 0 && failure != EEXIST) {
    lastError_ = SystemError("Cannot write the key file", keyPath_, failure);
    return false;
  }
  return ReadKeyFile();
}

std::optional<std::string> TSecretStore::Protect(const std::string& clear) {
  if (!LoadKey(true)) return std::nullopt;
  std::vector<unsigned char> sealed(kOverhead + clear.size());
  unsigned char* nonce = sealed.data();
  // Each call draws a new nonce, so sealing the same text twice gives different results. The nonce
  // is no secret and is stored in front for Unprotect.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(clear.data()), clear.size(), nonce,
                        key_.data());
  // The encoded length counts a closing NUL, which the resize below removes. A clear text of 5
  // bytes seals to 45, which take 60 characters and the NUL.
  std::string text(sodium_base64_ENCODED_LEN(sealed.size(), kVariant), '\0');
  sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(), kVariant);
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::optional<std::string> TSecretStore::Unprotect(const std::string& stored) {
  if (!haveKey_) lastError_.clear();
  std::vector<unsigned char> sealed(stored.size());
  std::size_t sealedSize = 0;
  const char* end = nullptr;
  // Text that is not base64 throughout, or decodes to fewer than 40 bytes, cannot have come from
  // Protect and is returned unchanged as clear text. Comparing end is needed because the decoder,
  // when given that pointer, stops at a foreign character without failing.
  if (stored.empty() || sodium_init() < 0 ||
      sodium_base642bin(sealed.data(), sealed.size(), stored.data(), stored.size(), nullptr,
                        &sealedSize, &end, kVariant) != 0 ||
      end != stored.data() + stored.size() || sealedSize < kOverhead)
    return stored;
  // No key is made here: a new one could not open a text sealed earlier.
  if (!LoadKey(false)) return std::nullopt;
  std::vector<unsigned char> clear(sealedSize - kOverhead);
  // Declared after clear, so it is destroyed first, while the bytes it wipes still exist.
  TWipe wipe{clear};
  const unsigned char* nonce = sealed.data();
  // Fails when the key is a different one or when any sealed byte was changed. lastError_ then
  // stays empty, which sets this case apart from a key that could not be loaded.
  if (crypto_secretbox_open_easy(clear.data(), nonce + crypto_secretbox_NONCEBYTES,
                                 sealedSize - crypto_secretbox_NONCEBYTES, nonce, key_.data()) != 0)
    return std::nullopt;
  return std::string(clear.begin(), clear.end());
}
