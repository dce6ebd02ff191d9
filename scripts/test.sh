#!/usr/bin/env bash
# Installs what is missing, checks what is cheap to keep true (generated
# tables match their schema files, formatting, include directions), builds a
# Debug build with AddressSanitizer and UndefinedBehaviorSanitizer and
# warnings as errors, and runs every test. Non-zero exit on any failure.
# Extra arguments go to ctest; QEL_JOBS=N sets how many jobs build and test
# (default: every core).
# QEL_RELEASE_CHECK=1 also compiles a Release build with g++ and warnings as
# errors (product, tests, tools and benchmarks, its libraries static) beside
# the rest.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=${QEL_JOBS:-$(nproc 2>/dev/null || echo 2)}

# The sanitizer build compiles with clang: on this code it takes about a
# third of g++'s time for the same instrumented objects, which is most of a
# clean run. g++ builds the product (scripts/run.sh, scripts/bench.sh); its
# warnings, including those only the optimiser gives (-Wmaybe-uninitialized),
# are checked by the Release check below, which a run asks for with
# QEL_RELEASE_CHECK=1. It runs beside everything else at the lowest
# priority, so that it takes only the time the rest leaves idle; its output
# goes to build/release-check.log, shown when it fails.
release_pid=""
release_log="$root/build/release-check.log"
if [[ "${QEL_RELEASE_CHECK:-0}" != 0 ]]; then
    mkdir -p "$root/build"
    release="$root/build/release-check"
    # A process group of its own (job control on while it starts), so that
    # the whole build stops with this script. Not a session of its own
    # (setsid): with the kernel's automatic grouping per session, a new
    # session would take an equal share of the processors, whatever its
    # priority.
    set -m
    nice -n 19 bash -c '
        "$1/scripts/configure.sh" "$2" -DCMAKE_BUILD_TYPE=Release -DQEL_SANITIZE=OFF \
            -DQEL_BUILD_TESTS=ON -DQEL_WERROR=ON -DQEL_BUILD_BENCH=ON -DQEL_BUILD_TOOLS=ON \
            "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG" &&
        cmake --build "$2" --parallel "$3"' release-check "$root" "$release" "$jobs" >"$release_log" 2>&1 &
    release_pid=$!
    set +m
    trap 'kill -- "-$release_pid" "$release_pid" 2>/dev/null || true' EXIT
    trap 'exit 130' INT TERM
fi

# The checks run on one core: beside the configure step and the build rather
# than before them. Their output is shown when they end.
mkdir -p "$root/build"
check_log="$root/build/check.log"
"$root/scripts/check.sh" >"$check_log" 2>&1 &
check_pid=$!

build="$root/build/debug-asan"
# Only what the tests run is built here: the product, the tests, the fuzz
# replay and the tools the tests call (deck-render, roundtrip). The
# benchmarks (which measure only in a Release build, scripts/bench.sh) and
# the other tools were about a tenth of a clean build's compile time here;
# the Release check (QEL_RELEASE_CHECK=1) compiles them all, so that none of
# them falls behind the code. The product's libraries are shared libraries here, so
# that the test programs, tools and fuzz programs link small. The folder is
# configured only when it is new or these settings changed. Debug information
# is line tables only (-g1): the sanitizers' reports keep their files and
# lines, and the build takes a fifth less time than with full -g (a debugger
# session wants a build folder of its own with -g).
cc=$(command -v clang)
cxx=$(command -v clang++)
"$root/scripts/configure.sh" "$build" "-DCMAKE_C_COMPILER=$cc" "-DCMAKE_CXX_COMPILER=$cxx" \
    -DCMAKE_BUILD_TYPE=Debug -DQEL_SANITIZE=ON -DQEL_BUILD_TESTS=ON -DQEL_WERROR=ON -DQEL_BUILD_BENCH=OFF \
    -DQEL_BUILD_TOOLS=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 -DQEL_SHARED_LIBS=ON \
    -DQEL_TOOLS_BY_DEFAULT=OFF
cmake --build "$build" --parallel "$jobs"
check_status=0
wait "$check_pid" || check_status=$?
cat "$check_log"
if ((check_status != 0)); then
    echo "scripts/check.sh failed" >&2
    exit "$check_status"
fi

# Every test binary runs its tests in a shuffled order, so that a test that
# depends on what ran before it fails; the seed changes daily and is printed
# (QEL_TEST_SEED=N repeats an order).
seed=${QEL_TEST_SEED:-$(($(date +%s) / 86400 % 100000 + 1))}
echo "Test order: shuffled with seed $seed (QEL_TEST_SEED=$seed gives the same order)"
export GTEST_SHUFFLE=1 GTEST_RANDOM_SEED="$seed"
# Every XML part a package save writes is read back strictly, in every test
# and every program the tests start (platform/base/xmlcheck.h).
export QEL_CHECK_SAVED_XML=1

# The project's defaults first: settings the caller gives win. With
# strict_string_checks, the sanitizer measures the whole string at each call
# of a string function it checks; GTK's style sheet reader calls strspn at
# every token of the theme's style sheet, which made that reading quadratic:
# a third of the processor time of each program that opens a window, and a
# fifth of the tests' time. No source of ours calls strspn or strcspn
# (scripts/check.sh fails otherwise), so intercept_strspn=0 leaves out only
# the check of those calls in the libraries; every other string function
# keeps its strict check.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_strspn=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Two slots a job: a busy test takes two, a display test that mostly waits
# one (QEL_WAITING_TESTS, cmake/QelTargets.cmake), so that the waiting ones
# run beside the busy ones while no more busy tests run than there are jobs.
status=0
ctest --test-dir "$build" --output-on-failure --parallel "$((jobs * 2))" "$@" || status=$?

if [[ -n "$release_pid" ]]; then
    if ! wait "$release_pid"; then
        tail -n 60 "$release_log" >&2
        echo "The Release check build failed (the whole output: $release_log)" >&2
        exit 1
    fi
    trap - EXIT
    echo "The Release check build passed (output: $release_log)"
fi
exit "$status"
