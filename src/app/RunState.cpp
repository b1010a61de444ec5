#include "app/RunState.h"

TRunState RunState;
