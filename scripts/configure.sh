#!/usr/bin/env bash
# Configures a CMake build folder with Ninja only when it needs it: when the
# folder has not been configured yet, or when one of the given -DNAME=VALUE
# settings differs from what its cache holds. Otherwise it does nothing: the
# build itself configures again when a CMakeLists.txt changes.
#   scripts/configure.sh BUILD_DIR -DNAME=VALUE... [-- -DNAME=VALUE...]
# Settings after -- are given only when the folder is configured anew (the
# defaults of a new folder); the ones before are checked every time.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$1
shift
required=()
while (($# > 0)) && [[ "$1" != "--" ]]; do
    required+=("$1")
    shift
done
if (($# > 0)); then shift; fi
initial=("$@")

cache="$build/CMakeCache.txt"
needed=0
if [[ ! -f "$cache" || ! -f "$build/build.ninja" ]]; then
    needed=1
else
    for setting in "${required[@]}"; do
        name=${setting#-D}
        value=${name#*=}
        name=${name%%=*}
        name=${name%%:*}
        current=$(sed -n "s/^${name}:[A-Z]*=//p" "$cache")
        if [[ "$current" != "$value" ]]; then
            needed=1
            break
        fi
    done
fi
if ((needed)); then
    cmake -S "$root" -B "$build" -G Ninja "${required[@]}" "${initial[@]}"
fi
