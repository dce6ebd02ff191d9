#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz, and fuzzes one target or each in
# turn for SECONDS (default 60) each.
#
#   scripts/fuzz.sh [TARGET|all] [SECONDS]
#
# The working corpus of a target is build/fuzz/corpus/TARGET: it starts from
# the committed seeds and regression inputs and keeps what the fuzzer finds.
# Crashing inputs go to build/fuzz/artifacts/TARGET/; copy a fixed one to
# fuzz/regressions/TARGET/ so that the replay test keeps it. Environment:
# FUZZ_JOBS parallel jobs per target (default 1), FUZZ_FLAGS further
# libFuzzer flags.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
target=${1:-all}
seconds=${2:-60}
jobs=${FUZZ_JOBS:-1}
build="$root/build/fuzz"

"$root/scripts/install-deps.sh" --fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DQEL_FUZZ=ON -DQEL_SANITIZE=ON -DQEL_BUILD_TESTS=OFF -DQEL_BUILD_BENCH=OFF -DQEL_BUILD_TOOLS=OFF >/dev/null

if [[ "$target" == all ]]; then
    mapfile -t targets <"$build/fuzz/targets.txt"
else
    targets=("$target")
fi
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t"
    artifacts="$build/artifacts/$t"
    logs="$build/logs/$t"
    mkdir -p "$corpus" "$artifacts" "$logs"
    rm -f "$logs"/fuzz-*.log
    touch "$logs/start"
    dict=()
    [[ -f "$root/fuzz/dicts/$t.dict" ]] && dict=("-dict=$root/fuzz/dicts/$t.dict")
    echo "== $t: $seconds s, $jobs job(s)"
    status=0
    inputs=("$corpus")
    for d in "$root/fuzz/corpus/$t" "$root/fuzz/regressions/$t"; do [[ -d "$d" ]] && inputs+=("$d"); done
    (cd "$logs" && "$build/fuzz/fuzz_$t" "${inputs[@]}" \
        -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -artifact_prefix="$artifacts/" \
        -jobs="$jobs" -workers="$jobs" -print_final_stats=1 "${dict[@]}" ${FUZZ_FLAGS:-} \
        >"$logs/main.log" 2>&1) || status=$?
    runs=$(grep -ah '^stat::number_of_executed_units:' "$logs"/*.log | awk '{s += $2} END {print s + 0}')
    echo "   $runs executions; exit status $status; logs in $logs"
    mapfile -t failed < <(find "$artifacts" -type f -newer "$logs/start")
    if ((${#failed[@]})); then
        echo "   inputs that failed:"
        printf '   %s\n' "${failed[@]}"
    fi
done
