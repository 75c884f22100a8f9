#!/usr/bin/env bash
# Builds when needed and starts the planner in the current directory, which is
# where it keeps its files (OPNS.CTR, LIFA.DAT .. LIFJ.DAT). The first run
# installs the build tools when they are missing (tools/setup.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/setup.sh"
if [ ! -f "$root/build/build.ninja" ]; then
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$root/build" --target VOLDRIN VOLDRINM >/dev/null
exec "$root/build/VOLDRIN"
