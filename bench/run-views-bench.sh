#!/usr/bin/env bash
# Builds and runs the views benchmark under Wine, in a harness of its own (its own prefix and
# display), so that it neither needs nor disturbs a test run.
#
# usage: bench/run-views-bench.sh [BUILD_DIR] [ENTRIES ...]    (BUILD_DIR defaults to build/win32)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/win32}
shift || true
cd "$root"
[ -f "$build/CMakeCache.txt" ] || cmake --preset win32 -B "$build" >/dev/null
cmake --build "$build" --target tk_views_bench tk_keepalive >/dev/null
build=$(cd "$build" && pwd)  # Wine takes only absolute prefix paths

harness="$build/bench-harness"
trap 'tests/harness/harness.sh stop "$harness"' EXIT
tests/harness/harness.sh start "$harness" "$build/tests/harness/tk_keepalive.exe" >/dev/null
eval "$(tests/harness/harness.sh env "$harness" | sed 's/^/export /')"
wine "$build/bench/tk_views_bench.exe" "$@" | tr -d '\r'
