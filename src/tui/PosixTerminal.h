#pragma once
#include <termios.h>

#include "tui/Terminal.h"

// The process's standard input and output. When both are terminals, the input terminal is put
// into key-by-key mode without echo (signals stay on, so Ctrl-C still raises SIGINT); Restore
// puts back its settings.
class TPosixTerminal : public TTerminal {
 public:
  TPosixTerminal(int inputFd, int outputFd);
  ~TPosixTerminal() override;

  void Write(const std::string& bytes) override;
  bool OutputIsTerminal() const override { return outputTty_; }
  bool InputIsTerminal() const override { return inputTty_; }
  bool ReadsKeys() const override { return keys_; }
  int Width() const override { return width_; }
  bool TakesHyperlinks() const override { return hyperlinks_; }
  void SetEcho(bool on) override;
  void UpdateSize() override;
  void Restore() override;

 private:
  int inputFd_, outputFd_;
  bool inputTty_, outputTty_, keys_ = false, hyperlinks_ = false;
  bool saved_ = false;
  bool outputBroken_ = false;
  termios original_{};
  int width_ = 80;
};
