#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Profiles the fixed-depth search of the ten bench positions with callgrind,
# which counts instructions instead of timing them: the node count repeats
# exactly and the instruction count to a few hundred instructions (the input
# polling reads the clock), whatever else the machine is doing.
#
#   scripts/profile.sh [--depth N] [--top N] [--build DIR] [--uci [--hash MB|startup]]
#
# Prints the nodes searched, the instructions spent in `bench`, the
# instructions per node, and the functions with the most instructions of
# their own (inlined code counted in the function it was inlined into).
# Defaults: depth 6, top 15, build-profile/ (release build with debug
# information). The callgrind file stays in the build directory for
# callgrind_annotate or kcachegrind.
#
# The console `bench` stops a position after 10 s, which a search under
# valgrind (about 50 times slower) reaches from depth 8: its node count then
# depends on the build's speed. --uci searches the same ten positions through
# UCI without a time limit (scripts/profile_uci.py), so that the count is exact
# at any depth; it counts the instructions of `iterate`, the search of a `go`.
# It sets Hash 16, a size that is no power of two, as front ends set; --hash
# sets another, and `--hash startup` keeps the start-up table (a power of
# two, which the console bench uses too).
set -euo pipefail
cd "$(dirname "$0")/.."

depth=6
top=15
build=build-profile
uci=0
hash=16
while [ $# -gt 0 ]; do
  case "$1" in
    --depth) depth="$2"; shift 2 ;;
    --top) top="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --uci) uci=1; shift ;;
    --hash) hash="$2"; shift 2 ;;
    *) echo "usage: $0 [--depth N] [--top N] [--build DIR] [--uci [--hash MB|startup]]" >&2; exit 2 ;;
  esac
done
command -v valgrind >/dev/null || { echo "profile.sh: valgrind is needed" >&2; exit 2; }

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g \
      -DVOSSIK_TESTS=OFF -DVOSSIK_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target vossik >/dev/null

profile="$build/callgrind.out"
output="$build/profile-output.txt"
rm -f "$profile" "$output"

if [ "$uci" = 1 ]; then
  python3 scripts/profile_uci.py "$build/vossik" "$depth" --hash "$hash" valgrind --tool=callgrind \
          --toggle-collect='vossik::iterate(*' --callgrind-out-file="$profile" --log-file="$build/valgrind.txt" \
          >"$output"
  nodes=$(awk '/^nodes / { print $2 }' "$output")
else
  # Only `bench` is counted. The engine polls standard input while it searches
  # and the end of input ends it: keep the pipe open until the averages are
  # printed, then quit.
  coproc ENGINE {
    valgrind --tool=callgrind --toggle-collect='vossik::cmd_bench()' \
             --callgrind-out-file="$profile" "$build/vossik" 2>"$build/valgrind.txt"
  }
  printf 'go depth %s\nbench\n' "$depth" >&"${ENGINE[1]}"
  while IFS= read -r line <&"${ENGINE[0]}"; do
    printf '%s\n' "$line" >>"$output"
    case "$line" in "  nps:"*) break ;; esac
  done
  printf 'quit\n' >&"${ENGINE[1]}"
  wait "$ENGINE_PID" || true

  nodes=$(awk '/^position / { on = 1 } on && /^Time:/ { n += $4 } END { print n + 0 }' "$output")
fi
instructions=$(callgrind_annotate "$profile" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
[ "$nodes" -gt 0 ] && [ -n "$instructions" ] || { echo "profile.sh: no profile (see $build/valgrind.txt)" >&2; exit 1; }

what="fixed-depth bench"
[ "$uci" = 1 ] && what="fixed-depth UCI searches, Hash $hash"
echo "$what, depth $depth: $nodes nodes, $instructions instructions," \
     "$((instructions / nodes)) instructions per node"
echo
echo "instructions of their own, by function:"
callgrind_annotate --inclusive=no --auto=no --threshold=100 "$profile" 2>/dev/null |
  awk -v total="$instructions" '
    / file:function$/ { body = 1; next }
    body && $1 ~ /^[0-9,]+$/ {
      ir = $1; gsub(",", "", ir)
      name = $0
      sub(/^ *[0-9,]+ +\( *[0-9.]+%\) +/, "", name)   # the count and the share
      sub(/ \[[^]]*\]$/, "", name)                    # the binary
      sub(/^[^:]*:/, "", name)                        # the source file
      sub(/\047[0-9]+$/, "", name)                    # the recursion depth
      gsub(/ \[clone [^]]*\]/, "", name)              # compiler clones
      sum[name] += ir
    }
    END { for (f in sum) printf "%14.0f  %5.1f%%  %s\n", sum[f], 100 * sum[f] / total, f }' |
  sort -rn | head -n "$top"
