#pragma once

// Puts the run state and the window back to their defaults at the start of a run. The log, the
// appearance, the failure flag and the set-up fields are left as they are.
void ResetRunState();
