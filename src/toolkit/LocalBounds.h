#pragma once
#include <string>

// Whether a local path (written as the run's paths are, see LocalFiles.h) stays inside a folder
// once every link and ".." on the way is resolved. Files a package names are outside input: a
// link or ".." must not let it read the user's own files or write beside them.
//
// A source is read through its last name, so a link there counts where it leads. A target is
// replaced by a rename, which replaces a link standing at its last name without following it,
// so only the folder that holds it must lie inside. A path that names no local file is outside.
bool LocalSourceInside(const std::string& path, const std::string& folder);
bool LocalTargetInside(const std::string& path, const std::string& folder);
