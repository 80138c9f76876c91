#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Search signature: runs the release engine's `bench` on its ten positions at
# a fixed depth and prints, per position, the final depth, score, node count
# and principal variation, then the total node count. Times are left out, so
# two runs of an engine that searches the same tree print the same text.
#
#   scripts/signature.sh [--depth N] [--build DIR] [--check]
#
# --check compares the output with the saved signature, bench/signature.txt
# at the default depth 8 and bench/signature-dN.txt at another depth, and
# exits 1 on any difference.
#
# VOSSIK_ENGINE names another engine file to run instead of the build's, and
# VOSSIK_RUNNER a program to start it through (scripts/wine-test.sh runs the
# Windows build under wine this way).
set -euo pipefail
cd "$(dirname "$0")/.."

depth=8
build=build
check=0
while [ $# -gt 0 ]; do
  case "$1" in
    --depth) depth="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --check) check=1; shift ;;
    *) echo "usage: $0 [--depth N] [--build DIR] [--check]" >&2; exit 2 ;;
  esac
done

engine=("$build/vossik")
if [ -n "${VOSSIK_ENGINE:-}" ]; then
  engine=(${VOSSIK_RUNNER:+"$VOSSIK_RUNNER"} "$VOSSIK_ENGINE")
else
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc)" --target vossik >/dev/null
fi

# The engine polls standard input while it searches, and the end of input
# ends it: keep the pipe open until the averages are printed, then quit.
run_bench() {
  coproc ENGINE { "${engine[@]}"; }
  printf 'go depth %s\nbench\n' "$depth" >&"${ENGINE[1]}"
  local line
  while IFS= read -r line <&"${ENGINE[0]}"; do
    printf '%s\n' "$line"
    case "$line" in "  nps:"*) break ;; esac
  done
  printf 'quit\n' >&"${ENGINE[1]}"
  wait "$ENGINE_PID" || true
}

# The last report line before "Time:" is the result of a position:
# depth, score, time, nodes, then the moves.
signature() {
  run_bench | awk -v depth="$depth" '
    /^position / { fen = substr($0, 12); next }
    /^ *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ / { last = $0; next }
    /^Time:/ && fen != "" {
      n = split(last, f, " ")
      pv = ""
      for (i = 5; i <= n; i++) pv = pv (pv == "" ? "" : " ") f[i]
      ++count
      total += f[4]
      printf "%2d  depth %s  score %6s  nodes %9s  pv %s\n", count, f[1], f[2], f[4], pv
      printf "    %s\n", fen
      fen = ""
    }
    END { printf "depth %s  positions %d  total nodes %d\n", depth, count, total }'
}

saved=bench/signature.txt
[ "$depth" = 8 ] || saved=bench/signature-d$depth.txt

if [ "$check" = 1 ]; then
  if diff <(signature) "$saved"; then
    echo "signature unchanged"
  else
    echo "SIGNATURE CHANGED" >&2
    exit 1
  fi
else
  signature
fi
