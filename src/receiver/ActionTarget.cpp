/*
 * Fixes a mapped path's side: "#Sub" becomes a receiver path for the actions, a local one for
 * tests.
 */
#include "receiver/ActionTarget.h"

#include "receiver/CopyPaths.h"
#include "util/TextRoutines.h"

TCopyEnd MakeActionTarget(const std::string& mapped) {
  return MakeEndOnSide(mapped, IsReceiverSide(mapped));
}

TCopyEnd MakeTestedPath(const std::string& mapped) {
  return MakeEndOnSide(mapped, StartsWith(mapped, "#:"));
}
