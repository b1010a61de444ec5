#pragma once
#include <functional>
#include <memory>

#include "receiver/ListingRules.h"

class TUsbComponentOps;

// The USB component's way with a listing: a name is matched as its search matches it (wildcards,
// letter case, the folder form of a pattern), hidden, system and volume entries are no plain
// files, and an entry whose time stamp cannot be converted fails the search that reaches it.
// Folders are listed through the component that component() gives at the time.
std::unique_ptr<TListingRules> MakeUsbListingRules(std::function<TUsbComponentOps&()> component);
