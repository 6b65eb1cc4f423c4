#!/usr/bin/env bash
# One entry point for building: "run" builds and runs the main job, "test"
# builds with the sanitizers and runs every test, "bench" builds and runs the
# benchmarks in an optimised build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh

jobs=$(nproc 2>/dev/null || echo 4)

case "${1:-}" in
  run)
    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build/release -j "$jobs"
    for ex in build/release/examples/*; do
      [ -x "$ex" ] && [ -f "$ex" ] || continue
      echo "== $(basename "$ex")"
      "$ex"
    done
    ;;
  test)
    cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DRUX_SANITIZE=ON -DRUX_TESTS=ON >/dev/null
    cmake --build build/test -j "$jobs"
    # The tests of threads and locks once more under ThreadSanitizer.
    cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DRUX_TSAN=ON -DRUX_TESTS=ON >/dev/null
    cmake --build build/tsan -j "$jobs" --target kernel_tests
    TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/kernel_tests \
      --gtest_filter='GraphicsLock.*:Exceptions.ThrowHook*:Exceptions.UnsafeUnit*:ThreadSafety.*:ThreadIndicators.*:MainThread.*'
    ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 300
    ;;
  bench)
    cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DRUX_BENCH=ON >/dev/null
    cmake --build build/bench -j "$jobs"
    for b in build/bench/bench/*_bench; do
      [ -x "$b" ] && "$b"
    done
    ;;
  *)
    echo "usage: tools/build.sh run|test|bench" >&2
    exit 2
    ;;
esac
