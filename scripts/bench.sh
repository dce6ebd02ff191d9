#!/usr/bin/env bash
# Installs what is missing, makes a release build with the benchmarks and runs
# the benchmark programs given by name (default: every one of bench/).
#   scripts/bench.sh                          # all of them
#   scripts/bench.sh shape_bench text_bench   # some
#   scripts/bench.sh shape_bench -- --benchmark_filter=Gradient
# Arguments after -- go to every program run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"

programs=()
while (($# > 0)) && [[ "$1" != "--" ]]; do
    programs+=("$1")
    shift
done
if (($# > 0)); then shift; fi
all=$(sed -n 's/^add_executable(\([A-Za-z0-9_]*\).*/\1/p' "$root/bench/CMakeLists.txt")
if ((${#programs[@]} == 0)); then
    read -r -a programs <<<"$(echo $all)"
fi
for p in "${programs[@]}"; do
    if ! grep -qx "$p" <<<"$all"; then
        echo "bench: no benchmark program named '$p' (there are: $(echo $all))" >&2
        exit 2
    fi
done

build="$root/build/release"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQEL_SANITIZE=OFF \
    -DQEL_BUILD_TESTS=OFF -DQEL_BUILD_BENCH=ON -DQEL_BUILD_TOOLS=ON
cmake --build "$build" --parallel "$jobs" --target "${programs[@]}"

for p in "${programs[@]}"; do
    echo "== $p"
    "$build/bench/$p" "$@"
done
