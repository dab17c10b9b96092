#!/usr/bin/env bash
# The end-to-end benchmark: builds the program, the floors and the observer, and runs the observer
# under Wine in a harness of its own (its own prefix and display, so it neither needs nor disturbs a
# test run). The observer starts every process itself and times it from outside; it prints the
# table, and writes every sample to BUILD_DIR/bench-results/e2e.csv and the table to e2e.md.
# The chart docs/performance.png is drawn from the CSV by bench/chart.py (python3 with matplotlib).
#
# usage: bench/run-e2e-bench.sh [BUILD_DIR] [OBSERVER OPTIONS]     (BUILD_DIR defaults to build/win32)
#        options: --runs N (5), --sizes 1000,10000,20000,100000, --session 10000 (the menu the
#        hand-off, the tray popup and the save run over), --flat N (20000: a menu of N entries all
#        at the top level, opened and popped up; 0 leaves it out), --popups N (5), --handoffs N (3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=build/win32
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then build=$1; shift; fi
cd "$root"
bash scripts/setup.sh --bench
[ -f "$build/CMakeCache.txt" ] || cmake --preset win32 -B "$build" >/dev/null
cmake --build "$build" --target TovrinKits tk_keepalive tk_floor_window tk_floor_linked tk_floor_plain tk_e2e_bench >/dev/null
build=$(cd "$build" && pwd)  # Wine takes only absolute paths

# What is measured is what is shipped: the program folder as built, with the debug information
# stripped from the exe as the release packages strip it, and the floors stripped alike (a Wine
# process reads an image's debug sections into memory with the rest).
measured="$build/bench-measured"
rm -rf "$measured"
mkdir -p "$measured"
cp -r "$build/TovrinKits" "$measured/TovrinKits"
cp "$build/bench/tk_e2e_bench.exe" "$build/bench/tk_floor_window.exe" "$build/bench/tk_floor_linked.exe" \
    "$build/bench/tk_floor_plain.exe" "$measured/"
i686-w64-mingw32-strip --strip-debug "$measured/TovrinKits/TovrinKits.exe" "$measured/tk_floor_window.exe" \
    "$measured/tk_floor_linked.exe" "$measured/tk_floor_plain.exe"

results="$build/bench-results"
mkdir -p "$results"
harness="$build/e2e-bench-harness"
trap 'tests/harness/harness.sh stop "$harness"' EXIT
tests/harness/harness.sh start "$harness" "$build/tests/harness/tk_keepalive.exe" >/dev/null
eval "$(tests/harness/harness.sh env "$harness" | sed 's/^/export /')"

# The cores are shared with whatever else runs. The kernel shares them out by session
# ("autogroup"), so where the system allows it (as root) every session of the benchmark's own
# processes gets a larger share: the display, the wineserver and what Wine runs in the prefix, and
# the observer with everything it starts. The floors and the program get the same share.
# TK_BENCH_PRIORITY=0 leaves the shares alone.
priority=-10
[ "${TK_BENCH_PRIORITY:-1}" = 0 ] && priority=0
for proc in /proc/[0-9]*; do
    if grep -qxzF "WINEPREFIX=$WINEPREFIX" "$proc/environ" 2>/dev/null; then
        echo "$priority" >"$proc/autogroup" 2>/dev/null || true
    fi
done
[ -f "$harness/xvfb.pid" ] && { echo "$priority" >"/proc/$(cat "$harness/xvfb.pid")/autogroup"; } 2>/dev/null || true

echo "machine: $(nproc) cores, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
TK_PROGRAM="Z:$measured/TovrinKits/TovrinKits.exe" setsid sh -c \
    'echo "$0" >/proc/self/autogroup 2>/dev/null; exec "$@"' "$priority" \
    wine "$measured/tk_e2e_bench.exe" --csv "Z:$results/e2e.csv" --markdown "Z:$results/e2e.md" "$@" |
    sed -u 's/\r$//'
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

# The chart, with whichever Python has matplotlib (Debian's python3-matplotlib is for /usr/bin/python3).
for python in python3 /usr/bin/python3; do
    if "$python" -c 'import matplotlib' 2>/dev/null; then
        "$python" bench/chart.py "$results/e2e.csv" docs/performance.png
        echo "chart: docs/performance.png"
        exit 0
    fi
done
echo "chart: skipped (no python3 with matplotlib; scripts/setup.sh --bench installs python3-matplotlib)"
