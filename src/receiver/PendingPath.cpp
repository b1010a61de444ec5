// Path notation that is not built yet; replaced by its real file as it lands.
#include "receiver/ReceiverPath.h"

std::string MapScriptPath(const std::string& path, TPathRole) { return path; }
std::string RedirectToTestFolder(const std::string& line) { return line; }
