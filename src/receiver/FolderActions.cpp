#include "receiver/ActionReports.h"
#include "receiver/ActionTarget.h"
#include "receiver/CopyPaths.h"
#include "receiver/FileActions.h"
#include "receiver/ReceiverFacade.h"
#include "receiver/ReceiverPath.h"
#include "receiver/ReceiverRunState.h"
#include "toolkit/EventLoop.h"
#include "toolkit/LocalFiles.h"
#include "toolkit/LocalHandles.h"
#include "ui/MessagePanes.h"
#include "util/TextRoutines.h"

namespace {

std::string MappedTarget(const std::string& argument) {
  return Trim(MapScriptPath(argument, TPathRole::Destination));
}

bool FolderExists(const TCopyEnd& target) {
  const std::string& path = TextOf(target);
  return IsOnReceiver(target) ? ToppyDirectoryExists(path) : LocalFolderExists(path);
}

void ServeEvents() {
  Loop().ProcessPendingEvents();
}

}  // namespace

void DoDeleteFile(const std::string& argument) {
  ShowRoutine("Deleting: " + argument);
  const TCopyEnd target = MakeActionTarget(MappedTarget(argument));
  const std::string& path = TextOf(target);
  if (!IsDemonstration() && !AnyFileExists(path)) {
    // Nothing to delete is not a failure.
    ShowProgressMsg(Quoted(path) + " did not exist so unable to delete", true, 5);
  } else {
    const bool deleted = IsDemonstration() ||
                         (IsOnReceiver(target) ? ToppyDeleteFile(path)
                                               : DeleteLocalFileBeneath(path, ReceiverRun.AppDir));
    if (deleted)
      ShowRoutine("Successfully deleted " + Quoted(path));
    else
      ShowFailure("Error: Failed to delete " + Quoted(path));
  }
  ServeEvents();
}

void DoMkDir(const std::string& argument) {
  std::string mapped = MappedTarget(argument);
  if (!mapped.empty() && mapped.back() == '\\') mapped.pop_back();
  const TCopyEnd target = MakeActionTarget(mapped);
  const std::string& path = TextOf(target);
  if (FolderExists(target)) {
    ShowRoutine("Directory " + Quoted(path) + " already exists");
  } else {
    ShowRoutine("Making directory " + Quoted(path));
    const bool made = IsDemonstration() ||
                      (IsOnReceiver(target) ? ToppyCreateDir(path)
                                            : MakeLocalFolderBeneath(path, ReceiverRun.AppDir));
    if (made)
      ShowRoutine("Succesfully made directory " + Quoted(path));
    else
      ShowFailure("Error: Failed to make directory " + Quoted(path));
  }
  ServeEvents();
}

void DoRmDir(const std::string& argument) {
  const TCopyEnd target = MakeActionTarget(MappedTarget(argument));
  const std::string& path = TextOf(target);
  if (!IsDemonstration() && !FolderExists(target)) {
    ShowRoutine("Directory " + Quoted(path) + " already deleted");
  } else {
    ShowRoutine("Deleting directory " + Quoted(path));
    const bool removed =
        IsDemonstration() ||
        (IsOnReceiver(target) ? ToppyRemoveDir(path)
                              : RemoveLocalFolderBeneath(path, ReceiverRun.AppDir));
    if (removed)
      ShowRoutine("Succesfully deleted directory " + Quoted(path));
    else
      ShowFailure("Error: Failed to delete directory " + Quoted(path));
  }
  ServeEvents();
}
