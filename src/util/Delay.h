#pragma once

// Pauses for the given seconds, measured on the monotonic clock, so a pause never ends early
// or late when the time of day jumps (midnight, a clock change). With pump set, window events
// are served meanwhile; the wait blocks on the event loop and burns no CPU.
void Delay(bool pump, double seconds);
