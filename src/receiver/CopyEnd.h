#pragma once
#include <string>
#include <variant>

#include "receiver/ReceiverPathValue.h"
#include "toolkit/LocalPath.h"

// One end of a copy (or the path of a file action), taken once from its mapped text. Three
// tests of the text tell its side, each for the step that asks, and are made here once:
// - ActsOnReceiver: the first character is "#", which hands the path to the receiver facade in
//   the file actions (the copy's checks, its messages' cuts, the outcome's listings);
// - RoutedToReceiver: the path begins with "#:\", the copy routing's stricter test, so
//   "#:Sub\X.tap" is a local end of a copy while the actions still ask the receiver about it;
// - HoldsHash: a "#" stands anywhere in it, which the FTP link will not take in a local path.
// Path holds the text as the maker's own rule takes it: MakeCopyEnd by the routing's test.
struct TCopyEnd {
  std::variant<TLocalPath, TReceiverPath> Path;
  bool ActsOnReceiver = false;
  bool RoutedToReceiver = false;
  bool HoldsHash = false;
};

// An end on the receiver when the copy routing's test says so.
TCopyEnd MakeCopyEnd(const std::string& mapped);
// The same facts of the text, on the side that onReceiver gives.
TCopyEnd MakeEndOnSide(const std::string& mapped, bool onReceiver);
const std::string& TextOf(const TCopyEnd& end);
bool IsOnReceiver(const TCopyEnd& end);
// The cuts of CopyPaths.h, by the end's ActsOnReceiver.
std::string NameOf(const TCopyEnd& end);
std::string FolderOf(const TCopyEnd& end);
bool EndsWithSeparator(const TCopyEnd& end);
