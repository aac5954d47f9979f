#!/usr/bin/env bash
# Configures and builds the program, the simulator, the tests and the benchmarks.
# Usage: scripts/build.sh [build-dir] [extra cmake arguments...]
# QVR_BUILD_JOBS  compilers at once (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j "${QVR_BUILD_JOBS:-$(nproc)}"
