#pragma once
#include <signal.h>

#include <functional>
#include <map>

class TPollEventLoop;

// Turns signals into events of the loop. The handler only writes the signal's number into a
// pipe; the loop reads it and runs the callback on its own thread, where the program's handlers
// may do anything. One relay per process.
class TSignalRelay {
 public:
  explicit TSignalRelay(TPollEventLoop& loop);
  ~TSignalRelay();
  TSignalRelay(const TSignalRelay&) = delete;
  TSignalRelay& operator=(const TSignalRelay&) = delete;

  void Handle(int signal, std::function<void()> callback);
  // Puts back the actions that were in place before; also done by the destructor.
  void RestoreDefaults();

 private:
  void Drain();

  TPollEventLoop& loop_;
  int readFd_ = -1;
  std::map<int, std::function<void()>> callbacks_;
  std::map<int, struct sigaction> previous_;
};
