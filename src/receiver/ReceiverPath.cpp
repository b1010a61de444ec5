#include "receiver/ReceiverPath.h"

#include "receiver/ReceiverRunState.h"
#include "toolkit/LocalFiles.h"
#include "util/TextRoutines.h"

namespace {
// A bare name belongs in the program's folder, or in its subfolder for that role when the
// package has one. The folder is written with the script's separator; the local file layer
// turns it into the system's at the boundary.
std::string PlaceBareName(const std::string& name, TPathRole role) {
  const std::string subfolder = role == TPathRole::Source ? "Source" : "Destination";
  // Any letter case serves: packages are authored on systems that ignore it.
  if (LocalFolderExists(ReceiverRun.AppDir + subfolder))
    return ReceiverRun.AppDir + subfolder + "\\" + name;
  return ReceiverRun.AppDir + name;
}

// Puts "T" after the root marker of every occurrence of marker + "ProgramFiles". The inserted
// letter removes the occurrence, and no earlier one can form, so one pass from the front does
// what repeated replacing of the first occurrence would.
std::string RedirectMarker(const std::string& line, const std::string& marker) {
  const std::string target = marker + "ProgramFiles";
  std::string redirected;
  redirected.reserve(line.size());
  std::size_t from = 0;
  for (std::size_t at = line.find(target); at != std::string::npos; at = line.find(target, from)) {
    redirected.append(line, from, at + marker.size() - from);
    redirected += 'T';
    from = at + marker.size();
  }
  redirected.append(line, from, std::string::npos);
  return redirected;
}
}  // namespace

std::string MapScriptPath(const std::string& path, TPathRole role) {
  const std::string trimmed = Trim(path);
  // A bare name is a local file. The program's folder has no drive letter here, so the
  // receiver test below must not see it.
  if (trimmed.find_first_of("\\/") == std::string::npos) return PlaceBareName(trimmed, role);
  if (role == TPathRole::Destination && (trimmed.size() < 2 || trimmed[1] != ':'))
    return "#:" + trimmed;
  return trimmed;
}

std::string RedirectToTestFolder(const std::string& line) {
  return RedirectMarker(RedirectMarker(line, "#:\\"), "#:/");
}
