#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <string>

// Keeps a secret (the FTP password) in the settings file in a form only the current user can
// read back: authenticated encryption under a random key that lives in the user's own config
// folder, written as Base64 text.
//
// The key file is made on the first Protect, with the folder (mode 0700) and the file (mode
// 0600) written through a temporary file so no half-written key can appear. An existing key
// file is never replaced: one that cannot be read or has the wrong size is an error, reported
// through LastError(), because replacing it would make every value stored under it unreadable.
class TSecretStore {
 public:
  // Keeps its key in configFolder (see DefaultConfigFolder).
  explicit TSecretStore(std::filesystem::path configFolder);
  ~TSecretStore();
  TSecretStore(const TSecretStore&) = delete;
  TSecretStore& operator=(const TSecretStore&) = delete;

  // $XDG_CONFIG_HOME/stowmaster when that variable holds an absolute path, else
  // $HOME/.config/stowmaster; empty when neither can be found.
  static std::filesystem::path DefaultConfigFolder();

  // The Base64 text to store; nullopt when no key could be found or made (LastError says why).
  // The caller must then not store the clear text in its place.
  std::optional<std::string> Protect(const std::string& clear);
  // The clear text of a value made by Protect for this user. A value that is not Base64, or is
  // too short to hold a nonce and a MAC, is returned unchanged: it is a value written in clear.
  // nullopt for a value of the protected form that does not open under this user's key (another
  // user's, or a key file that was lost): using it as the password, or protecting it again,
  // would lose it for its own user too.
  std::optional<std::string> Unprotect(const std::string& stored);

  const std::filesystem::path& KeyPath() const { return keyPath_; }
  // Why the last operation could not use the key; empty when it could.
  const std::string& LastError() const { return lastError_; }

  static constexpr std::size_t kKeySize = 32;

 private:
  // Loads the key, making it first when allowed and there is none.
  bool LoadKey(bool create);
  bool ReadKeyFile();
  bool MakeKeyFile();

  std::filesystem::path folder_;
  std::filesystem::path keyPath_;
  std::array<unsigned char, kKeySize> key_{};
  bool haveKey_ = false;
  std::string lastError_;
};
