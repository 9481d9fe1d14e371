#!/usr/bin/env bash
# Builds the benchmarks (Release) in build/bench and runs every one of them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DWENSI_BENCH=ON -DWENSI_TESTS=OFF
cmake --build build/bench -j "$(nproc)"
status=0
for b in build/bench/bench/bench_*; do
    # Only the programs: the folder also holds each target's *_autogen folder.
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" || status=1
done
exit $status
