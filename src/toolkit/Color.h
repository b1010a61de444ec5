#pragma once
#include <cstdint>

using TColor = std::uint32_t;  // red in the lowest byte, as the script's colours are defined
