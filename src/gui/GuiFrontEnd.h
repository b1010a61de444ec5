#pragma once

struct TProgramOptions;

// Runs the program in a window: makes the Qt application, the window model and its widgets,
// and serves events until the window closes. Returns the exit status.
int RunWindow(const TProgramOptions& options, int argc, char** argv);

// Sizes self-sizing labels with Qt's font metrics; needs a Qt application.
void UseQtFontMetrics();
