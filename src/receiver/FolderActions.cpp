#include "receiver/ActionReports.h"
#include "receiver/CopyPaths.h"
#include "receiver/FileActions.h"
#include "receiver/ReceiverLink.h"
#include "receiver/ReceiverPath.h"
#include "toolkit/EventLoop.h"
#include "toolkit/LocalFiles.h"
#include "ui/MessagePanes.h"
#include "util/TextRoutines.h"

namespace {

std::string TargetOf(const std::string& argument) {
  return Trim(MapScriptPath(argument, TPathRole::Destination));
}

bool FolderExists(const std::string& path) {
  return IsReceiverSide(path) ? ToppyDirectoryExists(path) : LocalFolderExists(path);
}

void ServeEvents() {
  Loop().ProcessPendingEvents();
}

}  // namespace

void DoDeleteFile(const std::string& argument) {
  ShowRoutine("Deleting: " + argument);
  const std::string path = TargetOf(argument);
  if (!IsDemonstration() && !AnyFileExists(path)) {
    // Nothing to delete is not a failure.
    ShowProgressMsg(Quoted(path) + " did not exist so unable to delete", true, 5);
  } else {
    const bool deleted =
        IsDemonstration() || (IsReceiverSide(path) ? ToppyDeleteFile(path) : DeleteLocalFile(path));
    if (deleted)
      ShowRoutine("Successfully deleted " + Quoted(path));
    else
      ShowFailure("Error: Failed to delete " + Quoted(path));
  }
  ServeEvents();
}

void DoMkDir(const std::string& argument) {
  std::string path = TargetOf(argument);
  if (!path.empty() && path.back() == '\\') path.pop_back();
  if (FolderExists(path)) {
    ShowRoutine("Directory " + Quoted(path) + " already exists");
  } else {
    ShowRoutine("Making directory " + Quoted(path));
    const bool made =
        IsDemonstration() || (IsReceiverSide(path) ? ToppyCreateDir(path) : MakeLocalFolder(path));
    if (made)
      ShowRoutine("Succesfully made directory " + Quoted(path));
    else
      ShowFailure("Error: Failed to make directory " + Quoted(path));
  }
  ServeEvents();
}

void DoRmDir(const std::string& argument) {
  const std::string path = TargetOf(argument);
  if (!IsDemonstration() && !FolderExists(path)) {
    ShowRoutine("Directory " + Quoted(path) + " already deleted");
  } else {
    ShowRoutine("Deleting directory " + Quoted(path));
    const bool removed = IsDemonstration() ||
                         (IsReceiverSide(path) ? ToppyRemoveDir(path) : RemoveLocalFolder(path));
    if (removed)
      ShowRoutine("Succesfully deleted directory " + Quoted(path));
    else
      ShowFailure("Error: Failed to delete directory " + Quoted(path));
  }
  ServeEvents();
}
