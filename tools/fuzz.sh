#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (FUZZ_SECONDS, default 30), starting from the inputs under
# fuzz/regressions/<target>/. A crash fails the run; its input is kept under
# build-fuzz/artifacts/ to be added to fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
CXX=${FUZZ_CXX:-clang++} cmake -S . -B build-fuzz -G Ninja -DVOLDRIN_FUZZ=ON -DVOLDRIN_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc 2>/dev/null || echo 2)"
mkdir -p build-fuzz/artifacts
status=0
for target in build-fuzz/fuzz/*_fuzz; do
    name=$(basename "$target")
    corpus=$(mktemp -d)
    if [ -d "fuzz/regressions/$name" ]; then cp "fuzz/regressions/$name"/* "$corpus"/ 2>/dev/null || true; fi
    start=$(date +%s)
    if (cd "$corpus" && "$OLDPWD/$target" -max_total_time="$seconds" -print_final_stats=0 \
            -artifact_prefix="$OLDPWD/build-fuzz/artifacts/$name-" "$corpus" >"$OLDPWD/build-fuzz/$name.log" 2>&1); then
        echo "fuzz $name: ok, $(( $(date +%s) - start )) s, $(ls "$corpus" | wc -l) inputs in corpus"
    else
        echo "fuzz $name: FAILED after $(( $(date +%s) - start )) s; see build-fuzz/$name.log"
        tail -n 30 "build-fuzz/$name.log"
        status=1
    fi
    rm -rf "$corpus"
done
exit $status
