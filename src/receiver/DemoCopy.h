#pragma once

// The simulated copy of demonstration mode: 10 percent every 0.2 seconds, finished at 100.
// It advances on a timer of the event loop, not only while the copy wait asks for the
// percentage, so a wait for the copy's end that runs inside the copy wait (the abort of the
// run) sees it finish as well.

// Starts a simulated copy at 0 percent.
void StartDemoCopy();
// Waits 0.2 seconds, serving events, and returns the percentage reached.
int DemoCopyStep();
