#include "settings/ConnectionSettings.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>

#include "receiver/ReceiverRunState.h"
#include "settings/FallbackFolders.h"
#include "settings/ProfileFile.h"
#include "settings/ReplacingWrite.h"
#include "settings/SecretStore.h"
#include "settings/SettingsRunState.h"
#include "toolkit/Clock.h"
#include "ui/MainForm.h"
#include "ui/MessagePanes.h"

namespace {

const char* const kIntro = "Intro";
const char* const kComms = "Comms Settings";
const char* const kFtp = "FTP Settings";
const char* const kApplication = "Application Settings";
const char* const kUnreadablePassword =
    "The stored FTP password cannot be read by this user - please enter it again";

bool ReadLocalFile(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::filesystem::path PackageSettingsPath() {
  return std::filesystem::path(ReceiverRun.AppDir) / "Stowmaster.ini";
}

// The settings that an earlier run could not save in the package are read from where it saved
// them instead.
std::filesystem::path SettingsPath() {
  const std::filesystem::path fallback = FallbackSettingsPath(ReceiverRun.AppDir);
  std::error_code ec;
  return std::filesystem::exists(fallback, ec) ? fallback : PackageSettingsPath();
}

bool PackageTakesSettings() {
  if (IsUnpackedArchive(ReceiverRun.AppDir)) return false;
  const std::filesystem::path path = PackageSettingsPath();
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return access(path.c_str(), W_OK) == 0;
  // A package folder that has gone is an error to report, not a read-only package.
  return !std::filesystem::is_directory(ReceiverRun.AppDir, ec) ||
         FolderTakesFiles(ReceiverRun.AppDir);
}

// Where the settings are saved: the package's file, unless it cannot be written; then the
// user's own copy, which starts as a copy of the package's file so that no choice is lost.
std::filesystem::path SettingsPathForSaving() {
  const std::filesystem::path current = SettingsPath();
  if (current != PackageSettingsPath() || PackageTakesSettings()) return current;
  const std::filesystem::path fallback = FallbackSettingsPath(ReceiverRun.AppDir);
  if (!MakeFallbackSettingsFolder(ReceiverRun.AppDir)) return current;
  std::string content, error;
  if (ReadLocalFile(current.string(), content) && !WriteFileReplacing(fallback, content, error))
    return current;
  return fallback;
}

// A stored choice above the range selects the last item; a negative one selects none.
void SelectStoredItem(TRadioGroup& group, int stored) {
  const int count = static_cast<int>(group.Items().size());
  group.SetItemIndex(stored < 0 ? -1 : std::min(stored, count - 1));
}

// The time of the write as the user reads dates and times; at exactly midnight the time is left
// out, as the date routines of the settings file's first readers did.
std::string StoredStamp() {
  const std::tm now = LocalNow();
  std::string stamp = ShortDateText(now);
  if (now.tm_hour != 0 || now.tm_min != 0 || now.tm_sec != 0) stamp += " " + LongTimeText(now);
  return stamp;
}

// Writes key by key and reports each distinct failure once: settings that cannot be kept must
// not stop a run, but the user should learn why the next run does not remember them.
class TSettingsWriter {
 public:
  explicit TSettingsWriter(TProfileFile& file) : file_(file) {}

  void String(const char* section, const char* key, const std::string& value) {
    if (!file_.WriteString(section, key, value)) Report(file_.LastError());
  }
  void Integer(const char* section, const char* key, int value) {
    if (!file_.WriteInteger(section, key, value)) Report(file_.LastError());
  }
  void Bool(const char* section, const char* key, bool value) {
    if (!file_.WriteBool(section, key, value)) Report(file_.LastError());
  }
  void Report(const std::string& reason) {
    if (reported_.insert(reason).second) std::cerr << "Stowmaster: " << reason << "\n";
  }

 private:
  TProfileFile& file_;
  std::set<std::string> reported_;
};

// A stored password that this user cannot open stays in the file until a new one is typed:
// the field then starts empty, and an empty field writes nothing over that value.
std::string unreadablePassword;

// The password is stored only in its protected form; when it cannot be protected the key keeps
// what it held, and the clear text never reaches the file.
void WritePassword(TSettingsWriter& writer, const TProfileFile& file, const std::string& clear) {
  if (clear.empty() && !unreadablePassword.empty() &&
      file.ReadString(kFtp, "Password", "") == unreadablePassword)
    return;
  TSecretStore store(TSecretStore::DefaultConfigFolder());
  const std::optional<std::string> stored = store.Protect(clear);
  if (stored)
    writer.String(kFtp, "Password", *stored);
  else
    writer.Report("the FTP password was not saved: " + store.LastError());
}

std::string ReadPassword(const TProfileFile& file) {
  const std::string stored = file.ReadString(kFtp, "Password", "mulberry");
  TSecretStore store(TSecretStore::DefaultConfigFolder());
  const std::optional<std::string> clear = store.Unprotect(stored);
  if (clear) return *clear;
  unreadablePassword = stored;
  ShowProgressMsg(kUnreadablePassword, true, 5);
  return {};
}

}  // namespace

std::string SettingsFilePath() {
  // An unpacked archive goes with the run: its settings are saved only in the user's folder.
  if (IsUnpackedArchive(ReceiverRun.AppDir)) return FallbackSettingsPath(ReceiverRun.AppDir);
  return SettingsPath().string();
}

void LoadSettings() {
  unreadablePassword.clear();
  const TProfileFile file(SettingsPath());
  if (!file.Exists()) return;
  TMainForm& f = *MainForm;
  SelectStoredItem(*f.CommsSeln, file.ReadInteger(kComms, "Mode", 0));
  f.IPA1->SetText(file.ReadString(kFtp, "IP Field 1", "192"));
  f.IPA2->SetText(file.ReadString(kFtp, "IP Field 2", "168"));
  f.IPA3->SetText(file.ReadString(kFtp, "IP Field 3", "1"));
  f.IPA4->SetText(file.ReadString(kFtp, "IP Field 4", "77"));
  f.ServerName->SetText(file.ReadString(kFtp, "Server Name", "slug"));
  // After the fields, whose change events select a choice of their own.
  SelectStoredItem(*f.ServerIDSeln, file.ReadInteger(kFtp, "IDType", 0));
  f.port->SetText(file.ReadString(kFtp, "Port", "21"));
  f.UserName->SetText(file.ReadString(kFtp, "Username", "anonymous"));
  f.Password->SetText(ReadPassword(file));
  SettingsRun.NoConfigScreens = file.ReadBool(kApplication, "NoConfigScreens", false);
}

void SaveSettings() {
  TProfileFile file(SettingsPathForSaving());
  TSettingsWriter write(file);
  const TMainForm& f = *MainForm;
  write.String(kIntro, "Aim", "This is ini file for Stowmaster");
  write.String(kIntro, "Stored: ", StoredStamp());
  write.Integer(kComms, "Mode", f.CommsSeln->ItemIndex());
  write.String(kFtp, "IP Field 1", f.IPA1->Text());
  write.String(kFtp, "IP Field 2", f.IPA2->Text());
  write.String(kFtp, "IP Field 3", f.IPA3->Text());
  write.String(kFtp, "IP Field 4", f.IPA4->Text());
  write.String(kFtp, "Server Name", f.ServerName->Text());
  write.Integer(kFtp, "IDType", f.ServerIDSeln->ItemIndex());
  write.String(kFtp, "Port", f.port->Text());
  write.String(kFtp, "Username", f.UserName->Text());
  WritePassword(write, file, f.Password->Text());
  // Only ever set by hand: a run that saves the settings has shown the screens.
  write.Bool(kApplication, "NoConfigScreens", false);
}
