#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>

// Helpers for tests that run a server as a child process and hand it its settings as JSON.

// A JSON string literal of the text, quotes and backslashes escaped.
std::string JsonText(const std::string& text);
// Reads the line "PORT {n}" a server prints once it listens; 0 when none comes within 15 s.
int ReadPort(int fd);
// Waits for the process to end, up to the given time; true when it has been reaped.
bool Reap(pid_t pid, std::chrono::milliseconds limit);
