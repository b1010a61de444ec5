#pragma once
#include <memory>

class TMainForm;

// Makes the main window with its handlers bound to the run, and runs FormCreate.
std::unique_ptr<TMainForm> CreateMainWindow();
// Activates the window (which starts the run) and serves events until the window closes.
// Returns the exit status of a window closed with its close box: 0.
int RunMainWindow();
