#!/usr/bin/env bash
# Installs what is missing, checks what is cheap to keep true (generated
# tables match their schema files, formatting), builds a Debug build with
# AddressSanitizer and UndefinedBehaviorSanitizer and warnings as errors, and
# runs every test. Non-zero exit on any failure. Extra arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"

"$root/scripts/check.sh"

build="$root/build/debug-asan"
jobs=$(nproc 2>/dev/null || echo 2)
# Benchmarks only measure in a Release build (scripts/bench.sh); the tools are
# built because the developers look at what they draw.
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DQEL_SANITIZE=ON -DQEL_BUILD_TESTS=ON -DQEL_WERROR=ON \
    -DQEL_BUILD_BENCH=OFF -DQEL_BUILD_TOOLS=ON
cmake --build "$build" --parallel "$jobs"

# Every test binary runs its tests in a shuffled order, so that a test that
# depends on what ran before it fails; the seed changes daily and is printed
# (QEL_TEST_SEED=N repeats an order).
seed=${QEL_TEST_SEED:-$(($(date +%s) / 86400 % 100000 + 1))}
echo "Test order: shuffled with seed $seed (QEL_TEST_SEED=$seed gives the same order)"
export GTEST_SHUFFLE=1 GTEST_RANDOM_SEED="$seed"

# The project's defaults first: settings the caller gives win.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" "$@"
