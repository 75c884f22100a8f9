#!/usr/bin/env bash
# Configures, builds and runs every test: the plain build, the build with the
# address and undefined behaviour sanitizers, and a clang build. Installs what
# the tests need first when it is missing (tools/setup.sh --tests).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh --tests
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
# Warnings fail the build. A clang build runs the tests too when clang is there.
variants="build:OFF:g++ build-sanitize:ON:g++"
if command -v clang++ >/dev/null; then variants="$variants build-clang:OFF:clang++"; fi
for variant in $variants; do
    IFS=: read -r dir sanitize compiler <<<"$variant"
    CXX=$compiler cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVOLDRIN_SANITIZE="$sanitize" -DVOLDRIN_WERROR=ON >/dev/null
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done
