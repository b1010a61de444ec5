#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// A child process for tests, talked to through pipes or a pseudo-terminal. Every wait has a
// time limit, and a child still running when the object goes is killed.
class TChildProcess {
 public:
  // Runs the program (argv[0] a path) with standard input and output on pipes; standard error
  // joins the output.
  explicit TChildProcess(const std::vector<std::string>& argv);
  // Runs the function in a forked child on a new pseudo-terminal of the given size; its result
  // is the child's exit status.
  TChildProcess(const std::function<int()>& childMain, int columns, int rows);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  void Write(const std::string& bytes);
  void CloseInput();
  // Reads until the output holds the text at or after `from`, for at most the seconds given.
  bool WaitFor(const std::string& text, double seconds, std::size_t from = 0);
  const std::string& Output() const { return output_; }
  // The exit status, or -1 when the child did not end in time (it is then killed) or was
  // ended by a signal.
  int Wait(double seconds);
  void Signal(int signal);
  // The pseudo-terminal's master side, or -1.
  int Master() const { return master_; }

 private:
  bool ReadSome(int timeoutMs);

  pid_t pid_ = -1;
  int input_ = -1, output_fd_ = -1, master_ = -1;
  std::string output_;
  bool exited_ = false;
  int status_ = -1;
};
