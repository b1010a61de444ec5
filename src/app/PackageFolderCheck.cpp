#include "app/PackageFolderCheck.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

std::string PackageFolderProblem(const std::string& given) {
  const std::string named = "the package folder " + given;
  std::error_code ec;
  const auto status = std::filesystem::status(given, ec);
  if (status.type() == std::filesystem::file_type::not_found)
    return named + " does not exist - give the folder that holds Stowmaster.cfg";
  // A folder on the way that cannot be searched hides whether the package is there at all.
  if (ec)
    return named + " cannot be reached (" + ec.message() +
           ") - ask for access to the folders on its path, or copy the package elsewhere";
  if (!std::filesystem::is_directory(status))
    return named + " is a file, not a folder - give the folder that holds Stowmaster.cfg";
  // Listing the folder and opening its files both need these rights.
  if (access(given.c_str(), R_OK | X_OK) != 0)
    return named + " cannot be read (" + std::strerror(errno) +
           ") - ask its owner for read access, or copy the package into a folder of your own";
  return {};
}
