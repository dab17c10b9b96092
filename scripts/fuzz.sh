#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (AddressSanitizer and UndefinedBehaviorSanitizer)
# in build/fuzz and runs them.
#
#   scripts/fuzz.sh short [SECONDS]        every target for SECONDS (default 5) of wall time: a smoke run
#   scripts/fuzz.sh long [CPU_SECONDS] [TARGET...]
#                                          each target until it has used CPU_SECONDS (default 900) of
#                                          processor time in all, at the lowest priority, one after
#                                          the other; the time of earlier long runs in the log counts,
#                                          so a stopped run goes on where it was
#   scripts/fuzz.sh build                  only builds
#
# The working corpus grows in build/fuzz/corpus/<target>, starting from the inputs in fuzz/corpus.
# A finding stops the run and is left in build/fuzz/findings/<target>/; keep it as a regression
# input in fuzz/regressions/<target>/ once fixed (the normal tests replay that folder).
# Figures of every run (CPU seconds, executions, corpus size) go to build/fuzz/fuzz-log.tsv.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

mode=${1:-short}
shift || true
targets_all=(menu_file command_line argument_text hand_off)
build=build/fuzz

bash scripts/setup.sh >/dev/null
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
[ "$mode" = build ] && exit 0

log=$build/fuzz-log.tsv
[ -f "$log" ] || printf 'date\ttarget\tmode\tcpu_seconds\twall_seconds\texecs\tcorpus_files\tresult\n' >"$log"

# One libFuzzer session of a target; prints "<cpu seconds> <wall seconds> <execs> <exit status>".
session() {
    local target=$1 seconds=$2 nice_level=$3
    local corpus=$build/corpus/$target findings=$build/findings/$target out=$build/last-$target.txt
    mkdir -p "$corpus" "$findings"
    local dict=()
    [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
    local status=0
    /usr/bin/time -f '%U %S %e' -o "$build/time-$target.txt" \
        nice -n "$nice_level" "$build/fuzz/fuzz_$target" "${dict[@]}" \
        -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" "fuzz/corpus/$target" >"$out" 2>&1 || status=$?
    local execs
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out" | tail -n 1)
    # On a finding `time` also writes the status line first; the last line holds the figures.
    read -r user sys wall < <(tail -n 1 "$build/time-$target.txt")
    echo "$(echo "$user + $sys" | bc) $wall ${execs:-0} $status"
}

record() {  # target mode cpu wall execs status
    local files
    files=$(find "$build/corpus/$1" -type f | wc -l)
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(date -u +%FT%TZ)" "$1" "$2" "$3" "$4" "$5" "$files" \
        "$([ "$6" = 0 ] && echo clean || echo "finding (status $6)")" >>"$log"
    echo "fuzz: $1: $3 CPU-s, $4 s, $5 runs, corpus $files files, $([ "$6" = 0 ] && echo clean || echo FINDING)"
}

# The sum of one column (4: CPU seconds, 5: wall seconds, 6: runs) over a target's long sessions.
logged() {
    awk -F'\t' -v t="$1" -v c="$2" '$2 == t && $3 == "long-session" { s += $c } END { printf (c == 6 ? "%d" : "%.1f"), s + 0 }' "$log"
}

failed=0
case "$mode" in
    short)
        seconds=${1:-5}
        for t in "${targets_all[@]}"; do
            read -r cpu wall execs status < <(session "$t" "$seconds" 0)
            record "$t" short "$cpu" "$wall" "$execs" "$status"
            if [ "$status" != 0 ]; then failed=1; tail -n 40 "$build/last-$t.txt"; fi
        done
        ;;
    long)
        want=${1:-900}
        shift || true
        targets=("$@")
        [ ${#targets[@]} -gt 0 ] || targets=("${targets_all[@]}")
        for t in "${targets[@]}"; do
            # Sessions of at most ten minutes of wall time, until the CPU time adds up.
            while [ "$(echo "$(logged "$t" 4) < $want" | bc)" = 1 ]; do
                read -r cpu wall execs status < <(session "$t" 600 19)
                record "$t" long-session "$cpu" "$wall" "$execs" "$status"
                if [ "$status" != 0 ]; then failed=1; tail -n 40 "$build/last-$t.txt"; break; fi
            done
            record "$t" long-total "$(logged "$t" 4)" "$(logged "$t" 5)" "$(logged "$t" 6)" "$failed"
        done
        ;;
    *)
        echo "usage: scripts/fuzz.sh short [SECONDS] | long [CPU_SECONDS] [TARGET...] | build" >&2
        exit 2
        ;;
esac
exit $failed
