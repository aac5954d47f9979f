#!/usr/bin/env bash
# Sets everything up, builds, and runs every test suite; then the Windows build
# check, the sanitizer runs of the threaded parts, a short run of every fuzz
# target, and the Debian package: built, checked, installed, run and removed.
#
# After installing, five lanes run side by side from the start, so that one
# lane's tests, which mostly wait on lines and timers, overlap another's
# compiling:
#   main     the program's build and its ctest
#   package  once the build is there, the Debian package (scripts/package.sh,
#            scripts/package-test.sh)
#   windows  the mingw-w64 build; once the main build has made the native
#            simulator, the suites under Wine (scripts/windows-check.sh)
#   thread   scripts/sanitize.sh thread
#   address  scripts/sanitize.sh address (clang; the same tree builds the fuzz
#            targets)
# and when all have ended, every fuzz target from its corpus (scripts/fuzz.sh).
# Each lane writes test-logs/<lane>.log; a lane that fails has its log shown.
# Every step's wall and processor time is printed, and the whole again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
logs=test-logs
rm -rf "$logs"
mkdir -p "$logs"

# Runs a step, printing its wall time.
step() {
  local name=$1
  shift
  local s=$SECONDS
  "$@"
  echo "test: $name took $((SECONDS - s)) s"
}

step install scripts/install.sh

# Runs commands one after another in a lane of its own, each with its wall
# and processor time; the lane ends at the first that fails.
lane() {
  local name=$1
  shift
  (
    set -euo pipefail
    local s=$SECONDS
    TIMEFORMAT="%0R s (processor: %0U s user, %0S s system)"
    for cmd in "$@"; do
      echo "== $cmd"
      { time bash -c "set -euo pipefail; $cmd" 2>&3; } 3>&2 2>"$logs/$name.time" ||
        { echo "== FAILED after $((SECONDS - s)) s: $cmd"; exit 1; }
      echo "== $cmd took $(cat "$logs/$name.time")"
    done
    echo "== lane $name took $((SECONDS - s)) s"
  ) >"$logs/$name.log" 2>&1
}

# The tests wait on lines and timers much more than they compute (a run's
# tests take four times the processor time they are given), so four run at
# once a processor.
jobs=$(($(nproc) * 4))
export QVR_CTEST_JOBS=$jobs
# Four builds run side by side; with a compiler per processor in each, they
# crowd each other out and cost more processor time in all. The Windows and
# thread builds, which have time to spare, build with one per two processors;
# the main and address builds, whose tests come last, keep one per processor.
side_jobs=$((($(nproc) + 1) / 2))

# The program, its tests and benchmarks, optimised without debugging
# information (the suites' own code is compiled without optimising, see
# cmake/QvrTesting.cmake). main.built tells the package and Windows lanes
# that the build (with the native simulator) is there; main.failed that it
# never will be.
declare -A pids
lane main "scripts/build.sh build -DCMAKE_BUILD_TYPE=Release '-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG' || { touch $logs/main.failed; exit 1; }" \
  "touch $logs/main.built" \
  "ctest --test-dir build --output-on-failure -j $jobs --timeout 600" &
pids[main]=$!
built="while [ ! -e $logs/main.built ]; do [ ! -e $logs/main.failed ] || exit 1; sleep 2; done"
lane package "$built" 'scripts/package-test.sh "$(scripts/package.sh build)"' &
pids[package]=$!
lane windows "QVR_BUILD_JOBS=$side_jobs scripts/windows-check.sh --build-only" "$built" \
  "scripts/windows-check.sh" &
pids[windows]=$!
lane thread "QVR_BUILD_JOBS=$side_jobs scripts/sanitize.sh thread" &
pids[thread]=$!
lane address "scripts/sanitize.sh address" &
pids[address]=$!

failed=()
# Waits for a lane and shows its step times, or its whole log if it failed.
finish() {
  local name=$1
  if wait "${pids[$name]}"; then
    grep -E '^== .* took [0-9]+ s' "$logs/$name.log" | sed "s/^== /test: $name: /"
  else
    failed+=("$name")
    echo "test: lane $name FAILED; its log ($logs/$name.log) follows" >&2
    cat "$logs/$name.log" >&2
  fi
}
for name in main package windows thread address; do
  finish "$name"
done

# Every fuzz target from its corpus, 12 s each, two at a time (about a minute
# in all), with the machine to itself: beside the other lanes a target makes a
# fraction of its executions. Any finding fails the run. scripts/fuzz.sh -t
# SECONDS runs them longer.
if [[ " ${failed[*]} " != *" address "* ]]; then
  lane fuzz "QVR_FUZZ_NO_BUILD=1 QVR_FUZZ_BIN=build-asan/fuzz scripts/fuzz.sh -t 12 -j 2 -o build-asan/fuzz-run" &
  pids[fuzz]=$!
  finish fuzz
fi
echo "test: everything took $((SECONDS - started)) s"
if [ ${#failed[@]} -gt 0 ]; then
  echo "test: FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "test: all suites passed"
