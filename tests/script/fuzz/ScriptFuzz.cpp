/*
 * Hands each libFuzzer input to RunScriptInput, which aborts on failure.
 */
#include <cstddef>
#include <cstdint>

#include "ScriptFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RunScriptInput(data, size);
  return 0;
}
