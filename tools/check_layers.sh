#!/usr/bin/env bash
# The source folders are layers: base/ (header-only helpers) at the bottom,
# then platform/, storage/, print/ (the printouts: the screens print through
# it, and it reaches the spooler through platform/), console/, then the two
# programs, module/ and shell/, which do not include each other. Lists every
# include that runs from a folder to one above it (or between the programs)
# and fails when there is one. The build's layer checks (layer_check_<layer>)
# catch a call upward at link time; this catches what a link cannot see: an
# upward include used only for a type, a constant or an inline function.
set -euo pipefail
cd "$(dirname "$0")/.."
level() {
    case "$1" in
        base) echo -1 ;; platform) echo 0 ;; storage) echo 1 ;; print) echo 2 ;; console) echo 3 ;;
        module | shell) echo 4 ;; *) echo "" ;;
    esac
}
status=0
for dir in base platform storage print console module shell; do
    own=$(level "$dir")
    for file in $(git ls-files "$dir/*.cpp" "$dir/*.h"); do
        # Tests sit beside the code they test and may use the test helpers.
        case "$file" in *_test.cpp) continue ;; esac
        while IFS= read -r included; do
            folder=${included%%/*}
            other=$(level "$folder")
            [ -n "$other" ] || continue
            if [ "$other" -gt "$own" ] || { [ "$other" -eq 4 ] && [ "$folder" != "$dir" ]; }; then
                echo "$file includes $included, from a folder above its own" >&2
                status=1
            fi
        done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
    done
done
exit $status
