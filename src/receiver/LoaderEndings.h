#pragma once

class TWatchedProcess;

// A firmware loader stopped in the middle of writing can leave a receiver that does not start,
// so no ending of the program that it controls may cut one off.

// The firmware loader process of this run.
TWatchedProcess& LoaderProcess();
// A firmware loader is running now.
bool LoaderRunning();
// For every controlled ending (an abort, the close button, a hang-up, the end of the desktop
// session, a termination signal): while a loader runs, says so and waits for it to end.
void WaitForLoaderBeforeEnding();
// For a termination signal: the first waits as every ending does; one that arrives while that
// wait is under way ends the loader's whole process group.
void WaitForLoaderOnTerminationSignal();
