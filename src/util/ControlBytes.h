#pragma once
#include <string>

// Text that came from outside the program (a name from a receiver or a server, the output of
// another program) is written into the log and shown on screen. A control byte in it could
// forge a log line or drive the terminal, so each of 0x00-0x1F and 0x7F becomes the token
// "<0xHH>" with two upper-case hex digits; every other byte stays as it is.
std::string EscapeControlBytes(const std::string& text);
