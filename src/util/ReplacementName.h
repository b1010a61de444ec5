#pragma once
#include <cstddef>
#include <string>

// The longest path a receiver stores: its directory entry holds 94 characters and a NUL.
constexpr std::size_t kReceiverPathLimit = 94;

// The name an upload is written under before it takes its target's place: the target's path
// followed by ".~sm", beside the target, which a receiver never loads or lists as a program.
// When that is longer than limit, the name part is shortened to fit. Empty when the path has no
// name part after its last "\" or "/", or when not even one character of it would fit.
std::string ReplacementName(const std::string& path, std::size_t limit = kReceiverPathLimit);
