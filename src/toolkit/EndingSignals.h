#pragma once

// Termination signals counted as they arrive, by the signal handler itself. The event loop
// serves each one in its turn; work that holds the loop meanwhile (an FTP transfer, which blocks
// until it is done) asks here whether a second one has come, which stops it.

// Safe inside a signal handler.
void CountTerminationSignal();
int TerminationSignalsCounted();
// Test seam: starts counting afresh.
void ResetTerminationSignals();
