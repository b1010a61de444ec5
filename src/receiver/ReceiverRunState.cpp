/*
 * Defines the one run state that the receiver code shares.
 */
#include "receiver/ReceiverRunState.h"

TReceiverRunState ReceiverRun;
