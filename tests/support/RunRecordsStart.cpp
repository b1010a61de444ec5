#include "RunRecords.h"

namespace {
// The record folder is made before the test code runs, so that the USB library of an
// in-process test already sees the trace file it names.
const bool made = (RunRecords::TestFolder(), true);
}  // namespace
