#!/usr/bin/env bash
# Sets up the machine, builds Stowmaster and runs the example package. Without a display the
# program runs in the terminal; pass --console to ask for that anyway.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh build -DSTOWMASTER_TESTS=OFF -DSTOWMASTER_BENCH=OFF
exec ./build/bin/stowmaster --package examples/demo "$@"
