#pragma once
#include <string>
#include <variant>

#include "receiver/ReceiverPathValue.h"
#include "toolkit/LocalPath.h"

// One end of a copy, taken once from its mapped text: on the receiver when the copy routing's
// test says so, otherwise on this computer. A path such as "#:Sub\X.tap" is therefore a local
// end here, while the actions' first-character test still hands it to the receiver facade.
using TCopyEnd = std::variant<TLocalPath, TReceiverPath>;

TCopyEnd MakeCopyEnd(const std::string& mapped);
const std::string& TextOf(const TCopyEnd& end);
bool IsOnReceiver(const TCopyEnd& end);
