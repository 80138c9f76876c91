#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the command-interpreter fuzz target (clang, libFuzzer, address and
# undefined-behaviour sanitizers) and runs it.
#
#   scripts/fuzz.sh [seconds] [jobs]      default: 60 seconds, 1 job
#
# Environment: FUZZ_BUILD (build directory, default build-fuzz), FUZZ_WORK
# (working corpus, crash files and logs, default $FUZZ_BUILD/work),
# VOSSIK_FUZZ_DEPTH (search depth cap of the target, default 5; 50 for deep
# searches at a lower rate).
# The seed corpus fuzz/corpus is only read; new inputs go to the working
# corpus. Exit status 1 when a crash, leak or timeout was found.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-1}
build=${FUZZ_BUILD:-build-fuzz}
work=${FUZZ_WORK:-$build/work}

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is needed" >&2; exit 2; }
cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)"

mkdir -p "$work/corpus" "$work/artifacts"
options=(-dict=fuzz/commands.dict -max_len=20480 -timeout=30 -rss_limit_mb=4096
         -max_total_time="$seconds" -artifact_prefix="$work/artifacts/" -print_final_stats=1)
log="$work/fuzz-$(date +%Y%m%d-%H%M%S).log"
echo "fuzzing for $seconds s with $jobs job(s); log $log"
status=0
if [ "$jobs" -gt 1 ]; then
    # Fork mode: the jobs share one corpus and merge what they find.
    "$build/fuzz_commands" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 "${options[@]}" \
        "$work/corpus" fuzz/corpus >"$log" 2>&1 || status=$?
else
    "$build/fuzz_commands" "${options[@]}" "$work/corpus" fuzz/corpus >"$log" 2>&1 || status=$?
fi
# The last progress line (executions so far, exec/s) and the final statistics.
grep -E "^#[0-9]+" "$log" | tail -n 1 || true
grep -E "^stat::" "$log" || true
found=$(find "$work/artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
if [ "$found" -gt 0 ] || [ "$status" -ne 0 ]; then
    echo "fuzz.sh: $found finding(s) in $work/artifacts (status $status); replay one with"
    echo "  VOSSIK_FUZZ_ECHO=1 $build/fuzz_commands <file>"
    exit 1
fi
echo "fuzz.sh: no findings"
