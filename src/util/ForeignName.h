#pragma once
#include <string>
#include <string_view>

// A name that a receiver or an FTP server sent, as the program uses it from then on: every
// control byte (0x00 to 0x1F and 0x7F) becomes the visible token "<0xHH>", so that such a name
// can neither start a new line in the log nor send the terminal a command. Every other byte
// stays as it is, "\" and 8-bit text included.
std::string ForeignName(std::string_view name);
