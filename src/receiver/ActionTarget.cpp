/*
 * Picks the path type from the text's first characters: "#Sub" is a receiver target for actions
 * but a local tested path.
 */
#include "receiver/ActionTarget.h"

#include "receiver/CopyPaths.h"
#include "util/TextRoutines.h"

TCopyEnd MakeActionTarget(const std::string& mapped) {
  if (IsReceiverSide(mapped)) return TReceiverPath(mapped);
  return TLocalPath(mapped);
}

TCopyEnd MakeTestedPath(const std::string& mapped) {
  if (StartsWith(mapped, "#:")) return TReceiverPath(mapped);
  return TLocalPath(mapped);
}
