#pragma once
#include <sys/types.h>

#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class TEventLoop;

// How a child process ended.
struct TChildEnd {
  bool Signalled = false;
  int Code = 0;  // the exit status, or the number of the signal that ended it
};

// Another program run directly (no shell) and watched until it ends. It gets a process group
// of its own, so that a signal meant for this program (Ctrl-C at the terminal, a hang-up)
// does not cut it off, and so that it can be ended together with whatever it started. Its
// input is /dev/null; its output and error output are collected, and only the last lines kept.
//
// A helper thread waits for the end and posts the notice to the event loop, so the loop's
// thread sees Running() turn false from inside an ordinary wait and no one polls.
class TWatchedProcess {
 public:
  TWatchedProcess() = default;
  // A child still running then is ended with its group: nothing may outlive its watcher.
  ~TWatchedProcess();
  TWatchedProcess(const TWatchedProcess&) = delete;
  TWatchedProcess& operator=(const TWatchedProcess&) = delete;

  // Starts program (a path) with the given arguments (the first is the name it sees as its
  // own) in folder. Empty on success, else the reason it could not be started.
  std::string Start(TEventLoop& loop, const std::string& program,
                    const std::vector<std::string>& arguments, const std::string& folder,
                    std::size_t keepLines);
  // Started, and its end not yet seen on the loop's thread.
  bool Running() const;
  // Sends SIGKILL to the child's whole process group.
  void EndGroup();
  // Once Running() is false after a start: how it ended, and its last lines of output.
  TChildEnd End() const;
  std::vector<std::string> OutputTail() const;

  // Lines longer than this are cut; the rest of such a line is dropped.
  static constexpr std::size_t kMaxLineLength = 4096;

  // The state the watcher thread fills in.
  struct TShared;

 private:
  void Join();

  std::shared_ptr<TShared> shared_;
  std::thread watcher_;
  pid_t pid_ = -1;
};

// "exit status N" or "killed by signal NAME".
std::string ChildEndText(const TChildEnd& end);
