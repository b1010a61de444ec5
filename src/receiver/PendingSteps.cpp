// Steps of the run that are not built yet; each is replaced by its real file as it lands.
// Until then they answer as the demonstration mode does.
#include "app/RunState.h"
#include "receiver/FileActions.h"
#include "receiver/Firmware.h"
#include "receiver/ReceiverLink.h"

bool CreateToppyLink() { return true; }
bool OpenToppyLink() { return true; }
bool CheckToppyComms() { return true; }
bool CloseToppyLink() { return true; }
bool ToppyDirectoryExists(const std::string&) { return false; }
bool ToppyFileExists(const std::string&) { return false; }
bool ToppyCreateDir(const std::string&) { return false; }
bool ToppyRemoveDir(const std::string&) { return false; }
bool ToppyDeleteFile(const std::string&) { return false; }
bool ToppyCopyFile(const std::string&, const std::string&) { return true; }
int ToppyCopyProgress() { return 100; }
void ToppyReset() {}
bool AnyFileExists(const std::string&) { return false; }
void ToppyLoadFirmware(const std::string&) {}
void KeepFTPAlive() {}
void DoCopyFile(const std::string&) {}
void DoDeleteFile(const std::string&) {}
void DoMkDir(const std::string&) {}
void DoRmDir(const std::string&) {}
void DoLoadFw(const std::string&) {}
