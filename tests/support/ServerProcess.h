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

// A server script run by python3: its process, and the port it listens on (0 when it did not
// say one).
struct TServerStart {
  pid_t Pid = -1;
  int Port = 0;
};
// Runs the script with the settings on its standard input (so that no password shows in the
// process list) and its standard error discarded, then reads the port it prints.
TServerStart StartServer(const char* script, const std::string& settings);
// Asks the server to end (a frozen one is let run first) and reaps it; one that is still
// there after 3 s is killed.
void StopServer(pid_t pid);
