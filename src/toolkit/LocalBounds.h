#pragma once
#include <string>

// Whether a local path (written as the run's paths are, see LocalFiles.h) lies inside a folder,
// walked from the folder's descriptor with no link on the way (LocalHandles.h). Files a package
// names are outside input: a link or ".." must not let it read the user's own files or write
// beside them. These only tell; work that uses the file opens it with LocalHandles.h, so that a
// name swapped after the test cannot lead the work elsewhere.
//
// A source is a plain file; a target's folder must exist, and its name may be new or a plain
// file. A path that names no local file is outside.
bool LocalSourceInside(const std::string& path, const std::string& folder);
bool LocalTargetInside(const std::string& path, const std::string& folder);
