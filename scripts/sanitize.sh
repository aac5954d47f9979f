#!/usr/bin/env bash
# Runs the threaded and byte-handling parts under ThreadSanitizer and under
# AddressSanitizer with UndefinedBehaviorSanitizer: the serial port with its
# event thread and hand-over, the simulated sensor, the link and its log view,
# and the end-to-end tests that put them together.
# Usage: scripts/sanitize.sh [thread|address]   (both when none is named)
# QVR_CTEST_JOBS  tests run at once (default: the number of processors)
# QVR_BUILD_JOBS  compilers at once (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."

# clang where it is installed: it compiles the suites faster than g++, and its
# address tree also builds the fuzz targets (libFuzzer is clang's), so one
# build serves both. Line tables only: enough for the sanitizers' reports.
compiler=()
if command -v clang++ >/dev/null; then
  compiler=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only)
  # LLVM's linker: an instrumented suite links in a quarter of the GNU linker's time.
  if command -v ld.lld >/dev/null; then
    compiler+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld)
  fi
else
  compiler=(-DCMAKE_CXX_FLAGS_DEBUG=-g1)
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
jobs=${QVR_CTEST_JOBS:-$(nproc)}

run() {
  local kind="$1" dir="$2"
  shift 2
  echo "sanitize: $kind"
  local suites
  suites="$(IFS=';'; echo "$*")"
  local fuzz=()
  if [ "$kind" = address ] && command -v clang++ >/dev/null; then fuzz=(-DQVR_FUZZ=ON); fi
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQVR_SANITIZE="$kind" \
    "${compiler[@]}" "${launcher[@]}" "${fuzz[@]}" \
    -DQVR_BUILD_BENCH=OFF "-DQVR_TEST_SUITES=$suites" >/dev/null
  # Every suite a test folder declares, so a new one is never left unbuilt.
  local targets=()
  for suite in "$@"; do
    targets+=($(grep -o 'qvr_add_test_suite([A-Za-z0-9_]*' "tests/$suite/CMakeLists.txt" | cut -d'(' -f2))
  done
  [ ${#fuzz[@]} -eq 0 ] || targets+=(fuzz_targets)
  cmake --build "$dir" -j "${QVR_BUILD_JOBS:-$(nproc)}" --target "${targets[@]}"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

# Qt and glib are not instrumented, so the thread sanitizer sees their worker
# threads (icon and font loading of the main window) race with themselves; the
# thread run keeps to our threaded parts, whose Qt side is the serial widgets.
[ $# -gt 0 ] || set -- thread address
for kind in "$@"; do
  case $kind in
    thread) run thread build-tsan serial sim link logger ;;
    address) run address build-asan base core link serial sim records monitor viewer logger app e2e ui ;;
    *) echo "sanitize: no sanitizer \"$kind\" (thread or address)" >&2; exit 2 ;;
  esac
done
