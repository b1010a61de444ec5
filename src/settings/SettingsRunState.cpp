/*
 * Defines the one settings state that the whole run shares.
 */
#include "settings/SettingsRunState.h"

TSettingsRunState SettingsRun;
