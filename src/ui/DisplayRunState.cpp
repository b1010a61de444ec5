/*
 * Holds the one display state that messages and set-up screens share.
 */
#include "ui/DisplayRunState.h"

TDisplayRunState DisplayRun;
