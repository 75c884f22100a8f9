#!/usr/bin/env bash
# Builds the planner when needed and starts it in the current directory,
# which is where it keeps its files (OPNS.CTR, LIFA.DAT .. LIFJ.DAT,
# VOLDRIN.JNL). Every argument goes to VOLDRIN:
#   tools/run.sh [--print-to DIR | --help | --version]
# The first run installs the build tools when they are missing
# (tools/setup.sh). Only the programs are built (the two and their paper
# helper), without the tests, in build-run/ of the source tree; the build's progress and, should it fail,
# the compiler's errors go to standard error, the planner's screen alone to
# standard output.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=$root/build-run
say() { echo "run.sh: $*" >&2; }

bash "$root/tools/setup.sh"
if [ ! -f "$build/build.ninja" ]; then
    say "configuring the build in $build"
    log=$(mktemp)
    if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DVOLDRIN_TESTS=OFF >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log" "$build/build.ninja"
        say "the build could not be configured (the messages above); nothing was started"
        exit 1
    fi
    rm -f "$log"
fi
# The programs and their paper helper; the tests are not configured here.
if ! cmake --build "$build" >&2; then
    say "the build failed (the compiler's errors above); nothing was started"
    exit 1
fi
exec "$build/VOLDRIN" "$@"
