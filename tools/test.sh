#!/usr/bin/env bash
# Configures, builds and runs every test: the plain build, then the build with
# the address and undefined behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
for variant in build:OFF build-sanitize:ON; do
    dir=${variant%%:*}
    sanitize=${variant##*:}
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOLDRIN_SANITIZE="$sanitize" >/dev/null
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done
