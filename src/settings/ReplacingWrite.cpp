/*
 * Wraps WriteWholeFileReplacing, turning its error number into a message that names the path, and
 * clears old text in error on success.
 */
#include "settings/ReplacingWrite.h"

#include <cstring>

#include "toolkit/ReplacingFile.h"

bool WriteFileReplacing(const std::string& path, const std::string& content, std::string& error) {
  int failure = 0;
  if (!WriteWholeFileReplacing(path, content, failure)) {
    error = "Cannot write " + path + ": " + std::strerror(failure);
    return false;
  }
  error.clear();
  return true;
}
