#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets (fuzz/corpus/TARGET/) with the
# seed maker fuzz/seeds.cpp, built in the test build. Commit what changes.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/debug-asan"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQEL_SANITIZE=ON -DQEL_BUILD_TESTS=ON \
    -DQEL_WERROR=ON -DQEL_BUILD_BENCH=OFF -DQEL_BUILD_TOOLS=ON >/dev/null
cmake --build "$build" --target fuzz_seeds
ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzz_seeds" "$root/fuzz"
du -sh "$root/fuzz/corpus"
