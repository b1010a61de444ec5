#pragma once

// The whole installation run: the first activation of the main window. Returns when the run has
// ended or is parked waiting for the receiver.
void DoInstall();
// Ends a run: closes the link (unless parked over USB), shows the Close button and the outcome.
void WrapUp();
