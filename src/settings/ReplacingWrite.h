#pragma once
#include <string>

// Writes a whole file so that the target is either left as it was or replaced by the complete
// new content: the data goes to a new temporary file beside the target, which is renamed over
// it only once everything is written. A link standing at the path is replaced, never followed.
// False with the reason in error when that cannot be done; no temporary file is left behind.
bool WriteFileReplacing(const std::string& path, const std::string& content, std::string& error);
