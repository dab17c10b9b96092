#!/usr/bin/env bash
# Builds and runs the views benchmark under Wine, in a harness of its own (its own prefix and
# display), so that it neither needs nor disturbs a test run. Each shape runs in a process of its
# own, so that one that fails (a control that cannot take the shape) does not hide the others.
#
# usage: bench/run-views-bench.sh [BUILD_DIR] [SHAPE:ENTRIES ...]    (BUILD_DIR defaults to build/win32)
#        shapes: shallow, deep, top, folder, offline (see bench/views_bench.cpp)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/win32}
shift || true
cd "$root"
[ -f "$build/CMakeCache.txt" ] || cmake --preset win32 -B "$build" >/dev/null
cmake --build "$build" --target tk_views_bench tk_keepalive >/dev/null
build=$(cd "$build" && pwd)  # Wine takes only absolute prefix paths

runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(shallow:1000 shallow:10000 shallow:20000 deep:20000 deep:100000 top:20000 folder:20000 offline:1000)

harness="$build/bench-harness"
trap 'tests/harness/harness.sh stop "$harness"' EXIT
tests/harness/harness.sh start "$harness" "$build/tests/harness/tk_keepalive.exe" >/dev/null
eval "$(tests/harness/harness.sh env "$harness" | sed 's/^/export /')"
for run in "${runs[@]}"; do
    status=0
    wine "$build/bench/tk_views_bench.exe" "$run" | tr -d '\r' || status=$?
    [ "$status" -eq 0 ] || echo "$run: the benchmark ended with status $status"
done
