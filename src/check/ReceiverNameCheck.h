#pragma once
#include <string>
#include <vector>

#include "check/CheckFindings.h"

// Checks a receiver path (with its "#:" marker) in the form the receiver is sent it: the
// internal form, whose length the receiver's file entry limits to 94 bytes, and whose bytes the
// receiver shows as ISO-8859-1. A folder action sends its path without a trailing "\".
std::vector<TFinding> CheckReceiverName(const std::string& path, bool folderAction,
                                        const std::string& shownName, int line);
