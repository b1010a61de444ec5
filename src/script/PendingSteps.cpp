// Steps of the run that are not built yet; each is replaced by its real file as it lands.
#include "script/Interpreter.h"
#include "script/ScriptReader.h"
#include "script/ScriptSelection.h"
#include "script/StatementTable.h"
#include "ui/MessagePanes.h"

bool ReadScript(const std::string&) { return false; }
bool BuildStatementTable() { return true; }
void SelectScriptFile(std::string& path) { path.clear(); }
void DoActions() {}
