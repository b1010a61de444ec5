#pragma once

struct TProgramOptions;

// Runs the program in the terminal: the window model drawn as lines and prompts on standard
// output, answered on standard input. Returns the exit status.
int RunConsole(const TProgramOptions& options);
