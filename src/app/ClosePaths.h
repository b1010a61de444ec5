#pragma once

// Ends the program once a USB copy under way has finished: asks the window to close, then ends
// the process with status 1 whether or not it closed.
[[noreturn]] void CloseProgram();
// Ends the program from outside (a termination signal, a hang-up, the end of the desktop
// session, input that ran out): like a close once work under way has finished, but it cannot be
// refused; the wrap-up runs, so the log is written, and the process ends with status 1. A second
// ending that arrives meanwhile is ignored.
void EndFromOutside();
// A termination signal: the first ends the program as EndFromOutside does; one that arrives while
// that ending waits for a copy stops the copy, which then leaves nothing half-done.
void EndOnTerminationSignal();
// Waits until nothing is under way that an ending would break (a USB copy), and finishes a
// download that arrived whole.
void WaitForWorkUnderWay();
// The window's close request: shows the abort panel; allows the close only once the run has
// ended or is parked.
void ShutDown(bool& canClose);
void DoClose();   // CloseButton
void DoAbort();   // AYS_Yes
void DoReturn();  // AYS_No
// The window closes: the link is closed and the log written.
void DoWrapUp();
