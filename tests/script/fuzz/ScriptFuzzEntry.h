#pragma once
#include <cstddef>
#include <cstdint>

// Reads the bytes as a script and builds its statement table, on a window and an event loop of
// its own, then checks what a built table must hold. Aborts when a check fails.
void RunScriptInput(const std::uint8_t* data, std::size_t size);
