// Steps of the run that are not built yet; each is replaced by its real file as it lands.
#include "settings/ConnectionSettings.h"
#include "settings/LogFile.h"
#include "settings/OutcomeFile.h"

void SaveLogFile(const std::string&) {}
void ShowTextFile(const std::string&) {}
void LoadSettings() {}
void SaveSettings() {}
