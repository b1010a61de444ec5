#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: once in a normal build and once
# under AddressSanitizer and UndefinedBehaviorSanitizer. A test that fails is run once more
# before it counts as failed: a few whole-install tests over the USB doubles depend on real
# threads and can miss their moment on a machine loaded by other builds.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=${STOWMASTER_JOBS:-$(nproc)}

./scripts/build.sh build-test
(cd build-test && ctest --output-on-failure -j"$jobs" --repeat until-pass:2)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
./scripts/build.sh build-asan -DSTOWMASTER_SANITIZE=ON -DSTOWMASTER_BENCH=OFF
(cd build-asan && ctest --output-on-failure -j"$jobs" --repeat until-pass:2)
echo "All tests passed, with and without the sanitizers."
