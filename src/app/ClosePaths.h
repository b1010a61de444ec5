#pragma once

// Ends the program once a USB copy under way has finished: asks the window to close, then ends
// the process with status 1 whether or not it closed.
[[noreturn]] void CloseProgram();
// The window's close request: shows the abort panel; allows the close only once the run has
// ended or is parked.
void ShutDown(bool& canClose);
void DoClose();   // CloseButton
void DoAbort();   // AYS_Yes
void DoReturn();  // AYS_No
// The window closes: the link is closed and the log written.
void DoWrapUp();
