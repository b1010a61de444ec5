#pragma once
// The listed entry and what is known of an upload's names, which every link shares.
#include "util/ListedEntry.h"
