#!/usr/bin/env bash
# Installs what is missing, makes a release build and runs the viewer with the
# given arguments (default: the bundled sample presentation). Without a
# display the presentations are printed to PDF files in build/release/pdf by
# the viewer's print road instead.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/release"
jobs=$(nproc 2>/dev/null || echo 2)
first=0
if [[ ! -f "$build/build.ninja" ]]; then
    first=1
    echo "run: first build in $build with $jobs jobs: it takes a while (about 15 CPU-minutes: some" \
        "8 minutes on 2 cores, 2 on 8); Ninja counts its steps as [done/all]." >&2
fi
# The developer tools are built with the viewer; the benchmarks only by
# scripts/bench.sh.
# Configured only when the folder is new or these settings changed (a folder
# that scripts/bench.sh configured with the benchmarks is taken as it is).
"$root/scripts/configure.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DQEL_SANITIZE=OFF -DQEL_BUILD_TOOLS=ON \
    -- -DQEL_BUILD_TESTS=OFF -DQEL_BUILD_BENCH=OFF
started=$SECONDS
cmake --build "$build" --parallel "$jobs"
if ((first)); then
    echo "run: the first build took $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s." >&2
fi

viewer="$build/app/pellimore-viewer"
if (($# == 0)); then
    set -- "$root/samples/welcome.pptx"
fi

# With a display the viewer shows the presentation in its window.
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -z "${QEL_HEADLESS:-}" ]]; then
    exec "$viewer" "$@"
fi

# Without one it prints each presentation into a PDF file in build/release/pdf
# (the viewer's print road, /pdf FILE OUT.pdf, which needs no display).
echo "run: no display; printing to PDF with the viewer instead." >&2
out="$build/pdf"
mkdir -p "$out"
status=0
for file in "$@"; do
    name=$(basename "$file")
    pdf="$out/${name%.*}.pdf"
    if "$viewer" /pdf "$file" "$pdf"; then
        echo "run: $pdf"
    else
        status=$?
    fi
done
exit "$status"
