#pragma once
#include <functional>
#include <stdexcept>

// Ends the process with the given status. Every exit of the program goes through here, so that
// tests can intercept it: their handler throws EProcessExit, which unwinds to the test.
[[noreturn]] void ExitProcess(int status);

// Work that every ending of the process does last, after the handler: a private folder of the
// run is removed, say. Called once each, in the order added.
void AddExitCleanup(std::function<void()> cleanup);
// Runs the cleanups now (an ending that returns from main rather than calling ExitProcess).
void RunExitCleanups();

// The handler must not return; a handler that does is followed by the default exit.
void SetExitHandler(std::function<void(int)> handler);
void ResetExitHandler();

class EProcessExit : public std::runtime_error {
 public:
  explicit EProcessExit(int status)
      : std::runtime_error("process exit " + std::to_string(status)), Status(status) {}
  int Status;
};
