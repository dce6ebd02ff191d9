#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz, and fuzzes one target, a list of
# them or each in turn for a given time each.
#
#   scripts/fuzz.sh [TARGET[,TARGET...]|all] [TIME]
#
# TIME is seconds (default 60), or minutes with an "m" ("10m"). The working
# corpus of a target is build/fuzz/corpus/TARGET: it starts from the
# committed seeds and regression inputs and keeps what the fuzzer finds.
# Crashing inputs go to build/fuzz/artifacts/TARGET/; copy a fixed one to
# fuzz/regressions/TARGET/ so that the replay test keeps it. Each target's
# line of the summary gives its executions, the code edges it covered (cov)
# and its features (ft) at the end, and the inputs that failed.
# Environment: FUZZ_PARALLEL targets fuzzed at the same time (default 1),
# FUZZ_JOBS parallel jobs per target (default 1), FUZZ_BUILD_JOBS build jobs
# (default: the processors), FUZZ_FLAGS further libFuzzer flags.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
target=${1:-all}
time=${2:-60}
if [[ "$time" =~ ^([0-9]+)m$ ]]; then
    seconds=$((BASH_REMATCH[1] * 60))
elif [[ "$time" =~ ^[0-9]+$ ]]; then
    seconds=$time
else
    echo "usage: $0 [TARGET[,TARGET...]|all] [SECONDS|MINUTESm]" >&2
    exit 1
fi
jobs=${FUZZ_JOBS:-1}
parallel=${FUZZ_PARALLEL:-1}
build="$root/build/fuzz"

"$root/scripts/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DQEL_FUZZ=ON -DQEL_SANITIZE=ON -DQEL_BUILD_TESTS=OFF -DQEL_BUILD_BENCH=OFF -DQEL_BUILD_TOOLS=OFF >/dev/null

if [[ "$target" == all ]]; then
    mapfile -t targets <"$build/fuzz/targets.txt"
else
    IFS=, read -r -a targets <<<"$target"
fi
cmake --build "$build" --parallel "${FUZZ_BUILD_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

# Program data (the string table, presets) of this tree.
export QEL_DATA_DIR="${QEL_DATA_DIR:-$root/data}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# Fuzzes one target and prints its summary.
fuzz_one() {
    local t=$1
    local corpus="$build/corpus/$t" artifacts="$build/artifacts/$t" logs="$build/logs/$t"
    mkdir -p "$corpus" "$artifacts" "$logs"
    rm -f "$logs"/*.log
    touch "$logs/start"
    local dict=()
    [[ -f "$root/fuzz/dicts/$t.dict" ]] && dict=("-dict=$root/fuzz/dicts/$t.dict")
    local status=0
    local inputs=("$corpus")
    for d in "$root/fuzz/corpus/$t" "$root/fuzz/regressions/$t"; do [[ -d "$d" ]] && inputs+=("$d"); done
    (cd "$logs" && "$build/fuzz/fuzz_$t" "${inputs[@]}" \
        -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -artifact_prefix="$artifacts/" \
        -jobs="$jobs" -workers="$jobs" -print_final_stats=1 "${dict[@]}" ${FUZZ_FLAGS:-} \
        >"$logs/main.log" 2>&1) || status=$?
    # The jobs write fuzz-N.log; the main log repeats each of them when its
    # job ends, so it is read only when there is no job log.
    local runs cov counted=("$logs"/fuzz-*.log)
    [[ -e "${counted[0]}" ]] || counted=("$logs/main.log")
    runs=$(grep -ah '^stat::number_of_executed_units:' "${counted[@]}" | awk '{s += $2} END {print s + 0}')
    cov=$(grep -ahoE 'cov: [0-9]+ ft: [0-9]+' "${counted[@]}" | tail -n 1)
    local summary="== $t: $seconds s, $jobs job(s): $runs executions, ${cov:-cov: ?}; exit status $status; logs in $logs"
    local failed=()
    mapfile -t failed < <(find "$artifacts" -type f -newer "$logs/start")
    if ((${#failed[@]})); then
        summary+=$'\n   inputs that failed:'
        for f in "${failed[@]}"; do summary+=$'\n   '"$f"; done
    fi
    echo "$summary"
}

running=0
for t in "${targets[@]}"; do
    if ((running >= parallel)); then
        wait -n || true
        running=$((running - 1))
    fi
    fuzz_one "$t" &
    running=$((running + 1))
done
wait
