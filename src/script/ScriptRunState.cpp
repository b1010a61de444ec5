/*
 * Holds the one run state that the script code shares.
 */
#include "script/ScriptRunState.h"

TScriptRunState ScriptRun;
