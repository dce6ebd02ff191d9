#!/usr/bin/env bash
# Installs what is missing, makes a release build and runs the viewer with the
# given arguments (default: the bundled sample presentation). Until the viewer
# program shows presentations, they are printed to PDF files in
# build/release/pdf by tools/deck-render.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/release"
jobs=$(nproc 2>/dev/null || echo 2)
# The developer tools are built with the viewer; the benchmarks only by
# scripts/bench.sh.
# Configured only when the folder is new or these settings changed (a folder
# that scripts/bench.sh configured with the benchmarks is taken as it is).
"$root/scripts/configure.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DQEL_SANITIZE=OFF -DQEL_BUILD_TOOLS=ON \
    -- -DQEL_BUILD_TESTS=OFF -DQEL_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$jobs"

viewer="$build/app/pellimore-viewer"
# The viewer program starts and closes its engines but shows no presentation
# yet; set to 1 once it does.
viewer_shows=0
if (($# == 0)); then
    set -- "$root/samples/welcome.pptx"
fi
if ((viewer_shows)) && [[ -x "$viewer" ]]; then
    exec "$viewer" "$@"
fi

# Until the viewer shows presentations, each one is printed to a PDF with the
# command-line renderer, which opens and prints files the way the viewer will.
echo "run: the viewer cannot show presentations yet; printing to PDF with deck-render instead." >&2
out="$build/pdf"
mkdir -p "$out"
status=0
for file in "$@"; do
    name=$(basename "$file")
    pdf="$out/${name%.*}.pdf"
    if "$build/tools/deck-render" "$file" --pdf "$pdf"; then
        echo "run: $pdf"
    else
        status=$?
    fi
done
exit "$status"
