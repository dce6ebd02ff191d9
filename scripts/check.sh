#!/usr/bin/env bash
# Cheap checks that CI runs before building: the generated OOXML element
# tables match their schema files, the preset shape catalogue matches its
# generator (where the standard's definitions are at hand), the sample
# presentations, the built-in table styles, the effect templates, the show
# toolbar's, the stamps', the shape editor's and the textures' pictures, the
# picture styles and the gallery sounds match their generators, no new
# hand-managed lifetime or broad catch came in, the top-level folders, the
# subfolders of the large folders and the folders of formats/ooxml include no
# higher layer (nor a folder's top level its subfolders, or the other way),
# the (void) discards and include exceptions stay under their ceilings, and
# every C++ file follows .clang-format.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# The interpreter itself: a version manager's shim in front of it (pyenv's)
# takes a second or more to start, once per script below.
python=$(python3 -c 'import sys; print(sys.executable)' 2>/dev/null) || python=python3
[[ -x "$python" ]] || python=python3

"$python" ooxml/schema/generate.py --check
"$python" scripts/make-preset-catalog.py --check
"$python" scripts/make-vml-shapetypes.py --check
"$python" scripts/make-samples.py --check
"$python" scripts/make-table-styles.py --check
"$python" scripts/make-default-catalog.py --check
"$python" scripts/make-effect-templates.py --check
"$python" scripts/make-toolbar-icons.py --check
"$python" scripts/make-laser-pointers.py --check
"$python" scripts/make-stamp-pictures.py --check
"$python" scripts/make-editor-pictures.py --check
"$python" scripts/make-texture-pictures.py --check
"$python" scripts/make-picture-styles.py --check
"$python" scripts/make-gallery-sounds.py --check
"$python" scripts/make-paste-option-pictures.py --check
"$python" scripts/make-placeholder-icons.py --check
"$python" scripts/make-program-icon.py --check
"$python" scripts/make-pointer-pictures.py --check
"$python" scripts/make-outline-icons.py --check

# No new raw owning new, delete this, hand-written AddRef or broad catch of
# std::exception: the ones there are listed in scripts/ownership-allowlist.txt
# (scripts/ownership-ratchet.py explains the kinds and what to use instead).
"$python" scripts/ownership-ratchet.py

# The top-level folders, and inside each large folder the subfolders, include
# one way only, lower ones from higher ones; a subfolder placed in another
# folder's layers (the animation tree's) takes that place (the layers are in
# the script, docs/architecture.md explains them; the upward includes still
# there are listed in scripts/include-directions-allowlist.txt and may only
# go); no two top-level folders include each other, a folder's top level
# and its subfolders include nothing of each other (the ones still there are
# listed too), and the docs' lists agree with the script's.
"$python" scripts/include-directions.py

# Two figures that may only go down: the results discarded with (void) in
# product code (a call whose marked result the caller chooses to drop; a
# setter no caller can act on returns nothing or carries no marker), and the
# include exceptions still allowed above. Each has its ceiling here; a change
# that lowers a figure lowers its ceiling with it.
max_void_discards=182
max_include_exceptions=0
void_discards=$(git ls-files '*.h' '*.cpp' | grep -v -E '^(tests|fuzz)/' |
    xargs grep -o -P '\(void\)\s*[A-Za-z_:~][A-Za-z0-9_:.\->\[\]]*\s*\(' | wc -l)
# (grep -c says 0 and fails when no line is left.)
include_exceptions=$(grep -c -v -E '^(#|\[|[[:space:]]*$)' scripts/include-directions-allowlist.txt || true)
echo "(void) discards in product code: $void_discards (ceiling $max_void_discards)"
echo "include exceptions: $include_exceptions (ceiling $max_include_exceptions)"
if ((void_discards > max_void_discards)); then
    echo "check: $void_discards (void) discards, more than $max_void_discards: handle the result, or let a setter no caller can act on return nothing" >&2
    exit 1
fi
if ((include_exceptions > max_include_exceptions)); then
    echo "check: $include_exceptions include exceptions, more than $max_include_exceptions" >&2
    exit 1
fi

# The frame's command bridge names the command ids and parameter-set keys it
# uses (commands/ruzuactionids.h, the text's and the shapes' key headers): a
# bare five-digit number or 0x70xx key in code of commands/frameui*.cpp fails.
bare_ids=$(awk '{ line = $0; sub(/\/\/.*/, "", line)
    if (line ~ /(^|[^A-Za-z0-9_.x])[1-6][0-9][0-9][0-9][0-9]([^A-Za-z0-9_.]|$)/ || line ~ /0x70[0-9A-Fa-f][0-9A-Fa-f]/)
        print FILENAME ":" FNR ": " $0 }' commands/frameui*.cpp)
if [[ -n $bare_ids ]]; then
    echo "bare command ids or keys in the frame's command bridge (name them in commands/ruzuactionids.h):" >&2
    echo "$bare_ids" >&2
    exit 1
fi

# scripts/test.sh leaves the sanitizer's check of strspn and strcspn out
# (intercept_strspn=0: GTK's style sheet reader calls strspn at every token):
# no code of ours calls them, so that the check it leaves out is only that
# of the libraries' own calls.
if git grep -n -w -E 'strc?spn' -- '*.h' '*.cpp' '*.c' >&2; then
    echo "check: strspn and strcspn go unchecked in the sanitizer build (scripts/test.sh): use std::string_view's find_first_not_of / find_first_of" >&2
    exit 1
fi

# Parameter-set keys are named in typed key sets (the HTML model's in
# formats/html/htmlkeys.h, the frame's command sets' in
# commands/ruzuactionids.h, the text hyperlink record's in its header): no
# bare HTML model key or 0x70xx set key in any product folder, tests/ or
# fuzz/.
"$python" scripts/html-keys.py

# The folders of formats/ooxml form layers, lowest first (README "Layout"):
# a file includes only its own folder and lower ones, and every folder has
# its place in the list.
ooxml_layers=(base drawingml vml timing package presentationml drivers)
ooxml_failed=0
for dir in formats/ooxml/*/; do
    name=$(basename "$dir")
    own=-1
    for i in "${!ooxml_layers[@]}"; do
        if [[ ${ooxml_layers[$i]} == "$name" ]]; then own=$i; fi
    done
    if ((own < 0)); then
        echo "formats/ooxml/$name/ has no place in the ooxml_layers of scripts/check.sh" >&2
        ooxml_failed=1
        continue
    fi
    for ((i = own + 1; i < ${#ooxml_layers[@]}; i++)); do
        if grep -rn --include='*.h' --include='*.cpp' "#include \"formats/ooxml/${ooxml_layers[$i]}/" "$dir" >&2; then
            echo "check: formats/ooxml/$name/ includes the higher layer formats/ooxml/${ooxml_layers[$i]}/" >&2
            ooxml_failed=1
        fi
    done
done
((ooxml_failed == 0)) || exit 1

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
