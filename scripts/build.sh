#!/usr/bin/env bash
# Configures and builds one build folder: build.sh FOLDER [cmake options...]
# STOWMASTER_JOBS sets how many compilers run at once (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$1
shift
cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$folder" -j"${STOWMASTER_JOBS:-$(nproc)}"
