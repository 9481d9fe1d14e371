#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang 14 (libFuzzer, ASan, UBSan) in
# build/fuzz and runs each for SECONDS (default 30) on a copy of its seed
# corpus. Fails when any target finds a crash, a leak, a sanitizer report,
# a hang or an input that takes more memory than its limit; the input is
# left in build/fuzz/runs/TARGET/ beside the log.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]     e.g. tools/fuzz.sh 600 tags template
#
# FUZZ_JOBS targets run at the same time (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
[[ $# -gt 0 ]] && shift
all=(gbk ini treecontent tags scrambler swaptable quicklibrary cloudreplies unzip template)
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=("${all[@]}")
jobs=${FUZZ_JOBS:-$(nproc)}

# max_len (bytes), timeout per input (s), rss limit (MB) of each target:
# the readers that expand text or run scripts get more of both. The
# timeouts leave room for a machine busy with other work: a real hang runs on.
declare -A limits=(
    [gbk]="4096 25 2048"
    [ini]="4096 25 2048"
    [treecontent]="8192 25 2048"
    [tags]="4096 60 4096"
    [scrambler]="4096 25 2048"
    [swaptable]="4096 60 2048"
    [quicklibrary]="4096 60 4096"
    [cloudreplies]="8192 25 2048"
    [unzip]="16384 60 2048"
    [template]="4096 60 4096"
)

# The script engine keeps its objects in pages of its own that the leak
# checker does not scan, so whatever only they point to reads as leaked while
# the engine lives: the template run is checked for everything but leaks
# (the tag passes it shares are checked for leaks in the tags target).
declare -A extra=(
    [template]="-detect_leaks=0"
)

for t in "${targets[@]}"; do
    [[ -n ${limits[$t]:-} ]] || { echo "fuzz.sh: no target $t (targets: ${all[*]})" >&2; exit 2; }
done

command -v clang++-14 >/dev/null || bash tools/install-deps.sh
if [[ ! -f build/fuzz/CMakeCache.txt ]]; then
    CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DWENSI_FUZZ=ON -DWENSI_TESTS=OFF >/dev/null
fi
cmake --build build/fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
# Every input lays its files out in a fresh run directory: in memory when we can.
[[ -d /dev/shm && -w /dev/shm ]] && export TMPDIR=/dev/shm

run() {
    local t=$1 work=build/fuzz/runs/$1
    local max_len timeout rss
    read -r max_len timeout rss <<<"${limits[$t]}"
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/artifacts"
    cp fuzz/corpus/"$t"/* "$work/corpus/"
    local dict=()
    [[ -f fuzz/$t.dict ]] && dict=(-dict="fuzz/$t.dict")
    local status=0
    local asan=$ASAN_OPTIONS
    [[ ${extra[$t]:-} == *detect_leaks=0* ]] && asan=${asan/detect_leaks=1/detect_leaks=0}
    ASAN_OPTIONS=$asan build/fuzz/fuzz/fuzz_"$t" "$work/corpus" "${dict[@]}" -max_total_time="$seconds" -max_len="$max_len" \
        -timeout="$timeout" -rss_limit_mb="$rss" -len_control=0 -print_final_stats=1 -artifact_prefix="$work/artifacts/" ${extra[$t]:-} \
        >"$work/log" 2>&1 || status=$?
    if [[ $status -ne 0 ]] || grep -qE '(ERROR|WARNING): (Address|Leak|UndefinedBehavior)Sanitizer|runtime error:' "$work/log"; then
        echo "FAIL $t (status $status): see $work/log and $work/artifacts/"
        grep -E 'ERROR|runtime error|property failed|SUMMARY' "$work/log" | head -5
        return 1
    fi
    local last execs
    last=$(grep -E '^#[0-9]+' "$work/log" | tail -1)
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
    echo "ok   $t ${seconds}s execs=$execs $(grep -oE 'cov: [0-9]+ ft: [0-9]+' <<<"$last")"
}

failed=0
pids=()
for t in "${targets[@]}"; do
    run "$t" &
    pids+=($!)
    if [[ ${#pids[@]} -ge $jobs ]]; then
        wait "${pids[0]}" || failed=1
        pids=("${pids[@]:1}")
    fi
done
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
exit $failed
