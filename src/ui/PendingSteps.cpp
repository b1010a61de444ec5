// Steps of the run that are not built yet; each is replaced by its real file as it lands.
#include "ui/SetupScreens.h"

bool ShowSplash() { return false; }
void ShowCommsScreen() {}
void ShowFtpScreen() {}
void DoContinue() {}
void UseIPAddress() {}
void UseServerName() {}
