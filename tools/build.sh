#!/usr/bin/env bash
# One entry point for building: "run" builds and runs the main job, "test"
# builds the suite twice (sanitizers, plain optimised) and runs every test in
# both, "bench" builds and runs the benchmarks in an optimised build. Each
# stage prints one line; compiler and package-manager output goes to logs in
# build/logs and is shown only when the stage fails.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: tools/build.sh run|test|bench" >&2; exit 2; }
[ $# -eq 1 ] || usage
case "$1" in run | test | bench) ;; *) usage ;; esac

job=$1
jobs=$(nproc 2>/dev/null || echo 4)
logs=build/logs
mkdir -p "$logs"

stage() { printf '== %s\n' "$*"; }

# configure_and_build NAME DIR TARGET... -- CMAKE OPTIONS...
build() {
  local name=$1 dir=$2 log=$logs/build-$1.log
  shift 2
  local targets=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do targets+=(--target "$1"); shift; done
  shift
  stage "build ($name)"
  if ! { cmake -S . -B "$dir" "$@" && cmake --build "$dir" -j "$jobs" "${targets[@]}"; } >"$log" 2>&1; then
    echo "   build failed; the end of $log:" >&2
    grep -E 'error|Error' "$log" | head -n 40 >&2 || true
    tail -n 20 "$log" >&2
    exit 1
  fi
}

# suite NAME DIR: every test of a build; the summary, and the output of any
# failing test.
suite() {
  local name=$1 dir=$2 log=$logs/test-$1.log
  stage "tests ($name)"
  if ctest --test-dir "$dir" -j "$jobs" --timeout 300 --output-on-failure >"$log" 2>&1; then
    grep -E 'tests passed|Total Test time' "$log"
  else
    # What the failing tests printed in the full run (a failure that only
    # shows under the full run's load is told apart from one that repeats
    # when the test runs alone below).
    grep -v -E '^ *Start +[0-9]+:|Test +#[0-9]+: .* Passed' "$log" | tail -n 300
    ctest --test-dir "$dir" --rerun-failed --output-on-failure --timeout 300 2>&1 | tail -n 200
    grep -E 'tests passed|tests failed|Total Test time' "$log"
    return 1
  fi
}

stage "dependencies ($job)"
bash tools/deps.sh "$job" "$logs/deps.log"

case "$job" in
  run)
    build release build/release -- -DCMAKE_BUILD_TYPE=RelWithDebInfo
    for ex in build/release/examples/*; do
      [ -x "$ex" ] && [ -f "$ex" ] || continue
      stage "run $(basename "$ex")"
      "$ex"
    done
    # The demonstration circuits, run by the editor itself in hidden batch
    # runs (on an Xvfb server of their own when there is no display); a run
    # that prints other than its expected output fails the job by name.
    stage "run the demonstration circuits (examples/circuits)"
    bash tools/demos.sh build/release/vyrsrc/vyr
    ;;
  test)
    build sanitizers build/test -- -DCMAKE_BUILD_TYPE=Debug -DRUX_SANITIZE=ON -DRUX_TESTS=ON
    # The fuzz targets run once, in the sanitizer build.
    build plain build/plain -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUX_TESTS=ON -DRUX_FUZZ_TESTS=OFF
    # The tests of threads and locks once more under ThreadSanitizer: the
    # kernel's, the standard units' thread boxes, idle tasks and operators,
    # variables shared between threads, and scripted units.
    build threads build/tsan kernel_tests units_tests progcomp_tests -- -DCMAKE_BUILD_TYPE=Debug -DRUX_TSAN=ON -DRUX_TESTS=ON
    failed=0
    stage "tests (threads)"
    : >"$logs/test-threads.log"
    threads() {
      local program=$1 filter=$2
      if ! TSAN_OPTIONS=halt_on_error=1 "build/tsan/tests/$program" --gtest_filter="$filter" \
          >>"$logs/test-threads.log" 2>&1; then
        tail -n 60 "$logs/test-threads.log"
        failed=1
      fi
    }
    threads kernel_tests \
      'GraphicsLock.*:Exceptions.ThrowHook*:Exceptions.UnsafeUnit*:ThreadSafety.*:ThreadIndicators.*:MainThread.*'
    threads units_tests 'ThreadBoxes.*:IdleTasks.*:Loops.*:Switches.*:FlowUnits.*:VariablesTest.TwoThreads*:VariablesTest.AUserInAThreadBox*'
    # Scripted units under their run mutex; not the cancellation case, which
    # ThreadSanitizer reports falsely.
    threads progcomp_tests 'ProgUnitThreads.*-ProgUnitThreads.CancellingAThreadBox*'
    grep -E '^\[  (PASSED|FAILED) ' "$logs/test-threads.log" || true
    suite sanitizers build/test || failed=1
    suite plain build/plain || failed=1
    exit "$failed"
    ;;
  bench)
    build bench build/bench -- -DCMAKE_BUILD_TYPE=Release -DRUX_BENCH=ON
    for b in build/bench/bench/*_bench; do
      [ -x "$b" ] || continue
      stage "run $(basename "$b")"
      "$b"
    done
    ;;
esac
