#!/usr/bin/env bash
# Installs what is missing, makes a release build and runs the viewer with the
# given arguments (default: the bundled sample presentation).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/release"
jobs=$(nproc 2>/dev/null || echo 2)
# The developer tools are built with the viewer; the benchmarks only by
# scripts/bench.sh.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQEL_BUILD_TESTS=OFF \
    -DQEL_BUILD_BENCH=OFF -DQEL_BUILD_TOOLS=ON
cmake --build "$build" --parallel "$jobs"

viewer="$build/app/pellimore-viewer"
if [[ ! -x "$viewer" ]]; then
    echo "run: the viewer program is not built yet; it cannot open presentations yet." >&2
    exit 2
fi
if (($# == 0)); then
    set -- "$root/samples/welcome.pptx"
fi
exec "$viewer" "$@"
