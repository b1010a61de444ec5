/*
 * Looks up the same section and key in two files: the user's file supplies the loader's command
 * line, while the package's file is only asked whether it names one, and that value is dropped.
 */
#include "settings/LoaderSetting.h"

#include "receiver/ReceiverRunState.h"
#include "settings/ProfileFile.h"
#include "settings/SecretStore.h"

namespace {
const char* const kSection = "Firmware";
const char* const kKey = "Loader";
}  // namespace

std::filesystem::path UserSettingsPath() {
  const std::filesystem::path folder = TSecretStore::DefaultConfigFolder();
  return folder.empty() ? folder : folder / "stowmaster.conf";
}

std::string FirmwareLoaderSetting() {
  const std::filesystem::path path = UserSettingsPath();
  // Without a config folder there is no file to read, so the loader counts as not set.
  if (path.empty()) return {};
  return TProfileFile(path).ReadString(kSection, kKey, "");
}

bool PackageNamesFirmwareLoader() {
  const TProfileFile package(std::filesystem::path(ReceiverRun.AppDir) / "Stowmaster.ini");
  return !package.ReadString(kSection, kKey, "").empty();
}
