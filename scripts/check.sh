#!/usr/bin/env bash
# Cheap checks that CI runs before building: the generated OOXML element
# tables match their schema files, the preset shape catalogue matches its
# generator (where the standard's definitions are at hand), the sample
# presentations match their generator, and every C++ file follows
# .clang-format.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

python3 ooxml/schema/generate.py --check
python3 scripts/make-preset-catalog.py --check
python3 scripts/make-samples.py --check

mapfile -t files < <(git ls-files '*.h' '*.cpp' 2>/dev/null || find . -path ./build -prune -o \( -name '*.h' -o -name '*.cpp' \) -print)
if ((${#files[@]})); then
    log=$(mktemp)
    trap 'rm -f "$log"' EXIT
    if ! clang-format --dry-run --Werror "${files[@]}" 2>"$log"; then
        grep -E '^[^ ].*: (error|warning):' "$log" | cut -d: -f1 | sort -u | sed 's/^/needs clang-format: /' >&2
        echo "check: run clang-format -i on the files above" >&2
        exit 1
    fi
fi
