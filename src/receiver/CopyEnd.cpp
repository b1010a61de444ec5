/*
 * Picks a copy end's type by the routing test; the reference from TextOf must not outlive the end
 * passed in.
 */
#include "receiver/CopyEnd.h"

#include "receiver/CopyPaths.h"

TCopyEnd MakeCopyEnd(const std::string& mapped) {
  if (IsRoutedToReceiver(mapped)) return TReceiverPath(mapped);
  return TLocalPath(mapped);
}

const std::string& TextOf(const TCopyEnd& end) {
  return std::visit([](const auto& path) -> const std::string& { return path.Text(); }, end);
}

bool IsOnReceiver(const TCopyEnd& end) {
  return std::holds_alternative<TReceiverPath>(end);
}
