#pragma once
#include <functional>
#include <memory>

class TMainForm;

// Runs a window model on the terminal of the given descriptors, with the poll loop serving
// input, signals (Ctrl-C, resize, hang-up, termination) and timers: makes the window, runs it
// and returns its exit status. The terminal is put back as it was on every way out, also
// when the program ends through ExitProcess.
int RunOnTerminal(int inputFd, int outputFd,
                  const std::function<std::unique_ptr<TMainForm>()>& makeWindow,
                  const std::function<int()>& runWindow);
